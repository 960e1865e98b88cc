// What a clean did: freed, moved to the Trash, skipped and why, and the
// next steps, among them removing system-owned Trash items with a password.
import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import ConfirmDialog from '../components/ConfirmDialog.jsx';
import Icon from '../components/Icon.jsx';
import IconTile from '../components/IconTile.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { formatBytes, plainReason } from '../format.js';
import { describeRemoval, recordTotals } from '../removals.js';
import { keptSkipped } from '../store/clean.js';
import { card, primaryButton, secondaryButton } from '../styles.js';
import { centredColumn, dot, ellipsis, plural } from './common.js';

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
export function nothingRemoved(summary, skipped, events) {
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
      <SectionLabel
        look="spaced"
        style={{ padding: '9px 16px', background: 'var(--amber-soft)', color: 'var(--amber-text)', fontWeight: 700 }}
      >
        {failed ? 'Why these were kept' : 'Skipped, nothing hidden'}
      </SectionLabel>
      {shown.map((item, i) => (
        <div
          key={`${i}:${item.path}`}
          data-testid="skipped-row"
          style={{ display: 'flex', gap: 10, alignItems: 'flex-start', padding: '11px 16px', borderTop: i === 0 ? 'none' : '1px solid var(--sep)' }}
        >
          <Icon name="warn" size={16} color="var(--amber)" style={{ marginTop: 1 }} />
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</div>
            <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2, lineHeight: 1.45 }}>{plainReason(item.reason)}</div>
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

// The administrator plan of the skipped paths (asked again when they change),
// and the deletion it offers, one attempt at a time. `onRemoved` runs after an
// answer that arrives while the summary is still shown.
function useAdminDeletion(skipped, onRemoved) {
  const pathsKey = JSON.stringify(skipped.map((i) => i.path).filter((p) => typeof p === 'string' && p !== ''));
  const planned = useLatestAnswer(() => {
    const paths = JSON.parse(pathsKey);
    return paths.length === 0 ? null : api.planAdminDelete(paths);
  }, pathsKey);
  const [plan, setPlan] = useState(null);
  const [message, setMessage] = useState('');
  const [attempt, setAttempt] = useState({ n: 0, targets: [] });
  const deletion = useLatestAnswer(
    () => (attempt.n === 0 ? null : api.deleteTrashItemsAsAdmin(attempt.targets)),
    attempt.n,
  );
  const deleting = attempt.n > 0 && deletion.key !== attempt.n;

  useEffect(() => {
    if (planned.answered) setPlan(Array.isArray(planned.value?.targets) ? planned.value : null);
  }, [planned.answered, planned.value]);
  useEffect(() => {
    if (planned.error !== null) setMessage(`Couldn't check these items: ${planned.error}`);
  }, [planned.error]);

  // Each attempt's answer is taken once.
  const taken = useRef(0);
  useEffect(() => {
    if (attempt.n === 0 || deletion.key !== attempt.n || taken.current === attempt.n) return;
    taken.current = attempt.n;
    if (deletion.error !== null) {
      // The plan stays, so the password can be tried again.
      setMessage(String(deletion.error));
      return;
    }
    const removed = deletion.value;
    const wanted = attempt.targets.length;
    setMessage(removed === wanted ? `Removed ${removed} item${plural(removed)}.` : `Removed ${removed} of ${wanted}. The rest are still there.`);
    setPlan(null);
    onRemoved();
  }, [attempt, deletion, onRemoved]);

  const remove = () => {
    if (!plan || deleting) return;
    setAttempt((prev) => ({ n: prev.n + 1, targets: plan.targets }));
  };

  return { targets: plan?.targets ?? [], plan, deleting, message, remove };
}

function Actions({ store, admin, finderHint, onPassword }) {
  const { s, go } = store;
  return (
    <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 10, marginTop: 24 }}>
      <button type="button" style={secondaryButton} onClick={() => go('history')}>
        View in History
      </button>
      <button type="button" style={secondaryButton} onClick={() => store.startScan()}>
        Scan again
      </button>
      {admin.targets.length > 0 ? (
        <button
          type="button"
          style={{ ...secondaryButton, opacity: admin.deleting ? 0.5 : 1 }}
          disabled={admin.deleting}
          onClick={onPassword}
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
  );
}

export default function SummaryScreen({ store, summary }) {
  const { s } = store;
  const events = s.cleanEvents;
  // An item a record of this clean removed is gone, whatever a second request for it said.
  const skipped = keptSkipped(summary, events);
  const freed = Number(summary.freed_bytes) || 0;
  const trashed = Number(summary.trashed_bytes) || 0;
  const failed = nothingRemoved(summary, skipped, events);
  // The figures are the summary's; how the freed part went, the records'.
  const permanent = Math.min(freed, recordTotals(events, s.cleanSent).permanent);
  const said = describeRemoval({ rebuilds: freed - permanent, permanent, trashed });
  const finderHint = skipped.some((i) => typeof i.reason === 'string' && i.reason.includes('Finder'));
  const admin = useAdminDeletion(skipped, () => store.startScan());
  const [dialogOpen, setDialogOpen] = useState(false);
  const n = admin.targets.length;

  return (
    <div style={centredColumn(520)}>
      <div data-testid={failed ? 'summary-warn' : 'summary-check'} style={{ animation: 'vl-pop 0.4s ease-out' }}>
        <IconTile
          name={failed ? 'warn' : 'check'}
          size={88}
          radius={44}
          iconSize={42}
          color={failed ? 'var(--amber-text)' : 'var(--green)'}
          background={failed ? 'var(--amber-soft)' : 'var(--green-soft)'}
        />
      </div>
      <h1 style={{ fontSize: 30, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 22 }}>
        {failed ? `Couldn't remove ${skipped.length} item${plural(skipped.length)}` : said.title}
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
            note={said.freedNote}
          />
          <FigureCard
            color="var(--accent)"
            textColor="var(--accent-text)"
            label="Moved to Trash"
            bytes={trashed}
            note={said.trashNote}
          />
        </div>
      )}
      {skipped.length > 0 ? <SkippedCard skipped={skipped} failed={failed} /> : null}
      <Actions store={store} admin={admin} finderHint={finderHint} onPassword={() => setDialogOpen(true)} />
      {admin.message ? (
        <p style={{ fontSize: 13, color: 'var(--text-2)', marginTop: 16, lineHeight: 1.45 }} role="status">
          {admin.message}
        </p>
      ) : null}
      {dialogOpen && admin.plan ? (
        <ConfirmDialog
          title={`Remove ${n} item${plural(n)} as an administrator?`}
          body={adminDeleteBody(admin.plan)}
          confirmLabel="Enter Password…"
          danger
          icon="trash"
          onConfirm={() => {
            setDialogOpen(false);
            admin.remove();
          }}
          onCancel={() => setDialogOpen(false)}
        />
      ) : null}
    </div>
  );
}
