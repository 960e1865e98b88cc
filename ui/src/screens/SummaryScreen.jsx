// What a clean did: freed, moved to the Trash, skipped and why, and the
// next steps, among them removing system-owned Trash items with a password.
import { useEffect, useState } from 'react';
import { api } from '../api.js';
import Icon from '../components/Icon.jsx';
import { formatBytes } from '../format.js';
import ConfirmDialog from '../shell/ConfirmDialog.jsx';
import { card, primaryButton, secondaryButton } from '../styles.js';
import { centredColumn, dot, ellipsis, plural, useAlive } from './common.js';

const SKIPPED_SHOWN = 6;

export function adminDeleteBody(plan) {
  const base = `${(plan.names ?? []).join(', ')} are owned by the system, so macOS will ask for your password. They are deleted permanently and cannot be recovered.`;
  const risks = plan.risks ?? [];
  if (risks.length === 0) return `${base} Quvel only ever removes whole items you already put in the Trash.`;
  const careful = risks.map((r) => `${r.name} ${r.reason}`).join('; ');
  return `Careful: ${careful}. Removing a part of macOS can stop your Mac starting up properly. Only continue if you are certain you put this in the Trash on purpose.\n\n${base}`;
}

// Nothing was removed when no progress record says an item was freed or
// moved; the byte total alone would call a clean of zero-byte items a failure.
export function nothingRemoved(summary, events) {
  const skipped = summary.skipped ?? [];
  if (skipped.length === 0) return false;
  const total = (Number(summary.freed_bytes) || 0) + (Number(summary.trashed_bytes) || 0);
  if (total > 0) return false;
  return !events.some((e) => e.verb === 'freed' || e.verb === 'trashed');
}

function FigureCard({ color, textColor, label, bytes, note }) {
  return (
    <div style={{ ...card, flex: 1, minWidth: 0, padding: '16px 18px', textAlign: 'start' }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 7, fontSize: 12.5, fontWeight: 600, color: textColor }}>
        <span style={dot(7, color)} />
        {label}
      </div>
      <div style={{ fontSize: 24, fontWeight: 700, marginTop: 6 }}>{formatBytes(bytes)}</div>
      <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2 }}>{note}</div>
    </div>
  );
}

function SkippedCard({ skipped, failed }) {
  const shown = skipped.slice(0, SKIPPED_SHOWN);
  const more = skipped.length - shown.length;
  return (
    <div style={{ ...card, width: '100%', marginTop: 18, overflow: 'hidden', textAlign: 'start' }} data-testid="skipped">
      <div
        style={{
          padding: '9px 16px',
          background: 'var(--amber-soft)',
          color: 'var(--amber-text)',
          fontSize: 11,
          fontWeight: 700,
          letterSpacing: '0.06em',
          textTransform: 'uppercase',
        }}
      >
        {failed ? 'Why these were kept' : 'Skipped, nothing hidden'}
      </div>
      {shown.map((item, i) => (
        <div
          key={`${i}:${item.path}`}
          data-testid="skipped-row"
          style={{ display: 'flex', gap: 10, alignItems: 'flex-start', padding: '11px 16px', borderTop: i === 0 ? 'none' : '1px solid var(--sep)' }}
        >
          <Icon name="warn" size={16} color="var(--amber)" style={{ marginTop: 1 }} />
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</div>
            <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2, lineHeight: 1.45 }}>{item.reason}</div>
          </div>
          <div style={{ fontSize: 12.5, color: 'var(--text-2)', fontWeight: 600, flexShrink: 0 }}>{formatBytes(item.size)}</div>
        </div>
      ))}
      {more > 0 ? (
        <div style={{ padding: '10px 16px', borderTop: '1px solid var(--sep)', fontSize: 12.5, color: 'var(--text-3)' }}>
          {`+ ${more} more skipped, all listed in History`}
        </div>
      ) : null}
    </div>
  );
}

export default function SummaryScreen({ store, summary }) {
  const { s, go } = store;
  const alive = useAlive();
  const [plan, setPlan] = useState(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [message, setMessage] = useState('');

  const skipped = Array.isArray(summary.skipped) ? summary.skipped : [];
  const freed = Number(summary.freed_bytes) || 0;
  const trashed = Number(summary.trashed_bytes) || 0;
  const failed = nothingRemoved(summary, s.cleanEvents);
  const finderHint = skipped.some((i) => typeof i.reason === 'string' && i.reason.includes('Finder'));
  const pathsKey = JSON.stringify(skipped.map((i) => i.path).filter((p) => typeof p === 'string' && p !== ''));

  useEffect(() => {
    const paths = JSON.parse(pathsKey);
    if (paths.length === 0) return undefined;
    let current = true;
    api.planAdminDelete(paths).then(
      (answer) => {
        if (current) setPlan(answer && Array.isArray(answer.targets) ? answer : null);
      },
      (reason) => {
        if (current) setMessage(`Couldn't check these items: ${reason}`);
      },
    );
    return () => {
      current = false;
    };
  }, [pathsKey]);

  const targets = plan?.targets ?? [];

  const removeAsAdmin = async () => {
    setDialogOpen(false);
    if (!plan || deleting) return;
    const wanted = plan.targets;
    setDeleting(true);
    let removed;
    try {
      removed = Number(await api.deleteTrashItemsAsAdmin(wanted)) || 0;
    } catch (reason) {
      if (alive.current) {
        setMessage(String(reason));
        setDeleting(false);
      }
      return;
    }
    if (!alive.current) return;
    setDeleting(false);
    setMessage(
      removed === wanted.length
        ? `Removed ${removed} item${plural(removed)}.`
        : `Removed ${removed} of ${wanted.length}. The rest are still there.`,
    );
    setPlan(null);
    store.startScan();
  };

  const n = targets.length;
  return (
    <div style={centredColumn(520)}>
      <div
        style={{
          width: 88,
          height: 88,
          borderRadius: '50%',
          background: failed ? 'var(--amber-soft)' : 'var(--green-soft)',
          color: failed ? 'var(--amber-text)' : 'var(--green)',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          animation: 'vl-pop 0.4s ease-out',
        }}
        data-testid={failed ? 'summary-warn' : 'summary-check'}
      >
        <Icon name={failed ? 'warn' : 'check'} size={42} stroke={2.1} />
      </div>
      <h1 style={{ fontSize: 30, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 22 }}>
        {failed
          ? `Couldn't remove ${skipped.length} item${plural(skipped.length)}`
          : `All done, ${formatBytes(freed + trashed)} reclaimed`}
      </h1>
      {failed ? (
        <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 8, lineHeight: 1.45 }}>
          Nothing was removed and nothing was damaged. The reason for each item is below.
        </p>
      ) : (
        <div style={{ display: 'flex', gap: 12, width: '100%', marginTop: 22 }}>
          <FigureCard
            color="var(--green)"
            textColor="var(--green-text)"
            label="Freed instantly"
            bytes={freed}
            note="rebuilds automatically"
          />
          <FigureCard
            color="var(--accent)"
            textColor="var(--accent)"
            label="Moved to Trash"
            bytes={trashed}
            note="recover anytime from Finder"
          />
        </div>
      )}
      {skipped.length > 0 ? <SkippedCard skipped={skipped} failed={failed} /> : null}
      <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 10, marginTop: 24 }}>
        <button type="button" style={secondaryButton} onClick={() => go('history')}>
          View in History
        </button>
        <button type="button" style={secondaryButton} onClick={() => store.startScan()}>
          Scan again
        </button>
        {n > 0 ? (
          <button
            type="button"
            style={{ ...secondaryButton, opacity: deleting ? 0.5 : 1 }}
            disabled={deleting}
            onClick={() => setDialogOpen(true)}
          >
            Remove with password…
          </button>
        ) : null}
        {finderHint ? (
          <button type="button" style={secondaryButton} onClick={() => api.openTrash().catch(() => {})}>
            Open Trash in Finder
          </button>
        ) : null}
        <button type="button" style={{ ...primaryButton, padding: '12px 30px' }} onClick={() => go(s.cleanOrigin)}>
          Done
        </button>
      </div>
      {message ? (
        <p style={{ fontSize: 13, color: 'var(--text-2)', marginTop: 16, lineHeight: 1.45 }} role="status">
          {message}
        </p>
      ) : null}
      {dialogOpen && plan ? (
        <ConfirmDialog
          title={`Remove ${n} item${plural(n)} as an administrator?`}
          body={adminDeleteBody(plan)}
          confirmLabel="Enter Password…"
          danger
          icon="trash"
          onConfirm={removeAsAdmin}
          onCancel={() => setDialogOpen(false)}
        />
      ) : null}
    </div>
  );
}
