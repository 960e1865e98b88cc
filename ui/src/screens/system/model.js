// System Data's rules: what the last scan found regrouped by what the user
// can do about it (six rows, every byte counted once), the four figures over
// them, the colours of the three tiers, and which system assets are listed.
import { ancestorKeys, pathKey } from '../../store/paths.js';
import { formatBytes } from '../../format.js';
import { totalSize } from '../common.js';

export const SYSTEM_TIER_COLORS = Object.freeze({
  green: Object.freeze({ dot: 'var(--green)', tint: 'var(--green-soft)', label: 'var(--green-text)', fill: 'var(--green-fill)' }),
  amber: Object.freeze({ dot: 'var(--amber)', tint: 'var(--amber-soft)', label: 'var(--amber-text)', fill: 'var(--amber-fill)' }),
  red: Object.freeze({ dot: '#5e5ce6', tint: 'rgba(94,92,230,0.16)', label: 'var(--indigo-text)', fill: '#5e5ce6' }),
});

// The kinds this screen's clean takes: the green ones its rows count.
export const SAFE_CATEGORIES = Object.freeze(['caches', 'logs', 'dev']);

const ROWS = [
  {
    id: 'amber-system',
    name: 'APFS snapshots',
    desc: 'Local Time Machine backups on this disk. macOS hides their size until deletion.',
    impact:
      'You lose the ability to rewind this Mac to an earlier day. The files you have now are untouched, and Time Machine backups on an external drive are separate.',
    sources: ['snapshots'],
    counted: true,
    tier: 'amber',
  },
  {
    id: 'amber-system',
    name: 'Old iOS backups',
    desc: 'Backups of devices you no longer sync.',
    impact:
      'That iPhone or iPad can no longer be restored to its backup date. If the device is lost or already wiped, this is the only copy of it.',
    sources: ['ios_backups'],
    counted: true,
    tier: 'amber',
  },
  {
    id: 'ai-models',
    name: 'Unused AI models',
    desc: 'Model weights left behind by Ollama, LM Studio, GPT4All and similar tools.',
    impact:
      "The tool that fetched a model can fetch it again, so nothing is lost for good. Re-downloading tens of gigabytes still takes real time and bandwidth. Apple Intelligence's own models are not here; those live inside macOS where no app can remove them.",
    sources: ['ai_models'],
    counted: true,
    tier: 'amber',
  },
  {
    id: 'caches',
    name: 'System caches',
    desc: 'Rebuilt automatically by macOS.',
    impact: 'Some apps open a second slower once, then they are back to normal. Nothing you made is stored here.',
    // Every source the clean of this screen takes: the row shows what its Clean removes.
    sources: ['caches', 'logs', 'app_datacaches', 'sandbox_caches'],
    counted: true,
    tier: 'green',
  },
  {
    id: 'dev',
    name: 'Dev junk',
    desc: 'Build caches, package caches and container junk.',
    impact: 'Your next build or install re-downloads what it needs. No source code, project or repository is touched.',
    sources: ['xcode', 'dev_caches', 'docker', 'node_modules'],
    counted: false,
    tier: 'green',
  },
  {
    id: 'protected',
    name: 'Real data, keep',
    desc: 'Your files, mail & messages. Never touched.',
    impact:
      'Never selected, never moved, never deleted, not on a one-click clean and not on a review. These are the files you would not get back.',
    sources: ['protected'],
    counted: false,
    tier: 'red',
  },
];

// What each item adds when every byte counts once: an item found twice
// counts the first time, and a folder that holds items of its own (a model
// folder inside ~/.cache/torch) counts without them, which count where they
// are listed. Answers a map from item to its bytes.
function bytesOnce(items) {
  const byKey = new Map();
  for (const item of items) if (!byKey.has(pathKey(item.path))) byKey.set(pathKey(item.path), item);
  const own = new Map([...byKey.values()].map((item) => [item, item.size]));
  for (const item of own.keys()) {
    const holder = ancestorKeys(item.path).find((k) => byKey.has(k));
    if (holder !== undefined) {
      const outer = byKey.get(holder);
      own.set(outer, Math.max(0, own.get(outer) - item.size));
    }
  }
  return own;
}

// The tier a row is drawn in: the one that holds most of its bytes (amber on
// a tie), so a row of amber items is not drawn as safe; the protected row and
// a row without items keep their own.
function drawnTier(row, counted) {
  if (row.tier === 'red' || counted.length === 0) return row.tier;
  const green = counted.filter(([i]) => i.tier === 'green').reduce((sum, [, b]) => sum + b, 0);
  const other = counted.reduce((sum, [, b]) => sum + b, 0) - green;
  if (green === 0 && other === 0) return counted.every(([i]) => i.tier === 'green') ? 'green' : 'amber';
  return green > other ? 'green' : 'amber';
}

// The six rows from the store's scan results, whatever the items' tier or
// selection; `skipped` holds the sentence of each of the row's sources that
// could not look. Every byte counts once (`bytesOnce`), so the rows add up to
// what the folders hold. `tier` is the kind's own (it decides the row's
// Clean), `shown` the tier its items give it (its colours), `locked` the bytes
// of its red items, which a clean would refuse.
export function systemDataRows(store) {
  const sources = store?.s?.sources ?? new Map();
  const itemsOf = (name) => sources.get(name)?.items ?? [];
  const once = bytesOnce(ROWS.flatMap((row) => row.sources.flatMap(itemsOf)));
  return ROWS.map(({ sources: names, counted, ...row }) => {
    const items = names.flatMap(itemsOf).filter((i) => once.has(i));
    const weighed = items.map((i) => [i, once.get(i)]);
    const skipped = names.map((n) => sources.get(n)?.skipped).filter(Boolean);
    return {
      ...row,
      shown: drawnTier(row, weighed),
      bytes: weighed.reduce((sum, [, b]) => sum + b, 0),
      locked: weighed.filter(([i]) => i.tier === 'red').reduce((sum, [, b]) => sum + b, 0),
      count: counted ? items.length : 0,
      skipped,
    };
  });
}

export const isEmpty = (row) => row.bytes === 0 && row.count === 0;
const sumOf = (rows) => rows.reduce((sum, r) => sum + r.bytes, 0);

// The four figures. "Safe to free" is what its button cleans: the selected
// items of the green kinds; whatever else the green rows hold (package
// folders, a model cache, an item the user unticked) is the user's to decide,
// but for what a clean would refuse (red), which is off limits in any row.
export function systemFigures(rows, safeItems) {
  const open = (tier) => rows.filter((r) => r.tier === tier).reduce((sum, r) => sum + r.bytes - (r.locked ?? 0), 0);
  const green = open('green');
  const safe = Math.min(green, totalSize(safeItems));
  const decide = open('amber') + (green - safe);
  const offLimits = rows.reduce((sum, r) => sum + (r.tier === 'red' ? r.bytes : r.locked ?? 0), 0);
  return { found: safe + decide + offLimits, safe, decide, offLimits };
}

export function sizeText(row) {
  if (row.bytes > 0) return formatBytes(row.bytes);
  if (row.count > 0) return `${row.count} found`;
  return '—';
}

// Assets smaller than this are listed only on "Show … smaller items".
export const LISTED_ASSET_BYTES = 100_000_000;
