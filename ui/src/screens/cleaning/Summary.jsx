// What a clean did (`shown`, the summary as the model reads it): freed, moved
// to the Trash, skipped and why, and the next steps, among them removing
// system-owned Trash items with a password (`admin`, the plan and the
// deletion the cleaning screen's hook holds).
import { useState } from 'react';
import ConfirmDialog from '../../components/ConfirmDialog.jsx';
import Icon from '../../components/Icon.jsx';
import IconTile from '../../components/IconTile.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import { formatBytes, plainReason } from '../../format.js';
import { card, disabledLook, grow, listRow, primaryButton, row, secondaryButton, type } from '../../styles.js';
import { centredColumn, dot, ellipsis, plural } from '../common.js';
import { SKIPPED_SHOWN, adminDeleteBody, nothingDoneWords } from './model.js';

function FigureCard({ color, textColor, label, bytes, note }) {
  return (
    <div style={{ ...card, ...grow, padding: '16px 18px', textAlign: 'start' }}>
      <div style={{ ...row(7), fontSize: 12.5, fontWeight: 600, color: textColor }}>
        <span style={dot(7, color)} />
        {label}
      </div>
      <div style={{ fontSize: 24, fontWeight: 700, marginTop: 6 }}>{formatBytes(bytes)}</div>
      <div style={{ ...type.note, marginTop: 2 }}>{note}</div>
    </div>
  );
}

function SkippedCard({ skipped, heading }) {
  const shown = skipped.slice(0, SKIPPED_SHOWN);
  const more = skipped.length - shown.length;
  return (
    <div style={{ ...card, width: '100%', marginTop: 18, overflow: 'hidden', textAlign: 'start' }} data-testid="skipped">
      <SectionLabel
        look="spaced"
        style={{ padding: '9px 16px', background: 'var(--amber-soft)', color: 'var(--amber-text)', fontWeight: 700 }}
      >
        {heading}
      </SectionLabel>
      {shown.map((item, i) => (
        <div key={`${i}:${item.path}`} data-testid="skipped-row" style={{ ...listRow(i === 0, '11px 16px', 10), alignItems: 'flex-start' }}>
          <Icon name="warn" size={16} color="var(--amber)" style={{ marginTop: 1 }} />
          <div style={grow}>
            <div style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</div>
            <div style={{ ...type.note, marginTop: 2, lineHeight: 1.45 }}>{plainReason(item.reason)}</div>
          </div>
          {/* Of an item that went in part, its reason says how much went; what stayed was not measured. */}
          {item.went > 0 ? (
            <div style={{ ...type.detail, color: 'var(--amber-text)', fontWeight: 600, flexShrink: 0 }}>partly</div>
          ) : (
            <div style={{ ...type.detail, fontWeight: 600, flexShrink: 0 }}>{formatBytes(item.size)}</div>
          )}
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

function Actions({ admin, finderHint, onPassword, onHistory, onScanAgain, onDone }) {
  return (
    <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 10, marginTop: 24 }}>
      <button type="button" style={secondaryButton} onClick={onHistory}>
        View in History
      </button>
      <button type="button" style={secondaryButton} onClick={onScanAgain}>
        Scan again
      </button>
      {admin.targets.length > 0 ? (
        <button type="button" style={{ ...secondaryButton, ...disabledLook(admin.deleting) }} disabled={admin.deleting} onClick={onPassword}>
          Remove with password…
        </button>
      ) : null}
      {finderHint ? (
        <button type="button" style={secondaryButton} onClick={admin.openTrash}>
          Open Trash in Finder
        </button>
      ) : null}
      <button type="button" style={{ ...primaryButton, padding: '12px 30px' }} onClick={onDone}>
        Done
      </button>
    </div>
  );
}

function skippedHeading({ failed, allGone, skipped }) {
  if (failed) return 'Why these were kept';
  if (allGone) return 'Removed by something else';
  return skipped.some((i) => i.went > 0) ? 'What stayed, nothing hidden' : 'Skipped, nothing hidden';
}

export default function Summary({ shown, admin, onHistory, onScanAgain, onDone }) {
  const { skipped, freed, trashed, failed, allGone, said, finderHint } = shown;
  const nothingDone = failed || allGone ? nothingDoneWords(shown) : null;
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
        {nothingDone ? nothingDone.title : said.title}
      </h1>
      {nothingDone ? (
        <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 8, lineHeight: 1.45 }}>{nothingDone.line}</p>
      ) : (
        <div style={{ display: 'flex', gap: 12, width: '100%', marginTop: 22 }}>
          <FigureCard color="var(--green)" textColor="var(--green-text)" label="Freed instantly" bytes={freed} note={said.freedNote} />
          <FigureCard color="var(--accent)" textColor="var(--accent-text)" label="Moved to Trash" bytes={trashed} note={said.trashNote} />
        </div>
      )}
      {skipped.length > 0 ? (
        <SkippedCard
          skipped={skipped}
          heading={skippedHeading(shown)}
        />
      ) : null}
      <Actions
        admin={admin}
        finderHint={finderHint}
        onPassword={() => setDialogOpen(true)}
        onHistory={onHistory}
        onScanAgain={onScanAgain}
        onDone={onDone}
      />
      {admin.message ? (
        <p style={{ ...type.secondary, marginTop: 16, lineHeight: 1.45 }} role="status">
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
