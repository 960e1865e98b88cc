// The history log as cleanups and as audit lines.
import { formatBytes, tildePath } from '../format.js';

export const AUDIT_LINES = 200;

const bytesOf = (entry) => Number(entry.bytes) || 0;

// One cleanup per DONE line, from the FREE, TRASH and SKIP lines before it;
// newest first. Lines after the last DONE line belong to no cleanup.
export function groupCleanups(entries) {
  const cleanups = [];
  let freed = 0;
  let trashed = 0;
  let skipped = 0;
  for (const e of entries) {
    switch (e.op) {
      case 'FREE':
        freed += bytesOf(e);
        break;
      case 'TRASH':
        trashed += bytesOf(e);
        break;
      case 'SKIP':
        skipped += 1;
        break;
      case 'DONE':
        cleanups.push({ when: e.ts_ms, freed, trashed, skipped });
        freed = 0;
        trashed = 0;
        skipped = 0;
        break;
      default:
        break;
    }
  }
  return cleanups.reverse();
}

const VERBS = { FREE: 'freed', TRASH: '→ Trash', SKIP: 'skipped', 'ADMIN-DELETE': 'deleted' };

const two = (n) => String(n).padStart(2, '0');

function stamp(ms) {
  const d = new Date(Number(ms) || 0);
  const date = `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
  return `${date} ${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

export function formatLogLine(entry) {
  const op = String(entry.op ?? '');
  if (op === 'DONE') return `${stamp(entry.ts_ms)}  DONE   ${String(entry.detail ?? '')}`;
  const path = tildePath(String(entry.path ?? ''));
  const verb = Object.hasOwn(VERBS, op) ? VERBS[op] : op.toLowerCase();
  return `${stamp(entry.ts_ms)}  ${op.padEnd(5)}  ${path.padEnd(42)} ${verb.padEnd(8)} ${formatBytes(bytesOf(entry))}`;
}
