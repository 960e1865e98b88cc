// The screenshots screen's parts: the tri-state box, a screenshot's card, the
// toolbar over the grid, the preview pane and the empty state.
import { api } from '../api.js';
import { formatLocale } from '../appearance.js';
import Icon from '../components/Icon.jsx';
import { SelectedCount } from '../components/SelectionFooter.jsx';
import { pressKeys } from '../components/ToggleRow.jsx';
import { formatBytes, tildePath } from '../format.js';
import { card, filled, screenSubtitle, screenTitle, secondaryButton, toolButton } from '../styles.js';
import { shownPath } from '../wirePath.js';
import { sizeOf, totalSize } from './common.js';

export function formatShotDate(ms) {
  const v = Number(ms);
  if (!Number.isFinite(v) || v <= 0) return '—';
  return new Intl.DateTimeFormat(formatLocale(), { day: 'numeric', month: 'short', year: 'numeric' }).format(new Date(v));
}

export function TriStateCheckbox({ state, onClick, size = 20, label }) {
  const filled = state === 'on' || state === 'some';
  const pressable = typeof onClick === 'function';
  return (
    <span
      role={pressable ? 'checkbox' : undefined}
      aria-checked={pressable ? (state === 'some' ? 'mixed' : state === 'on') : undefined}
      aria-label={pressable ? label : undefined}
      aria-hidden={pressable ? undefined : 'true'}
      data-state={state}
      tabIndex={pressable ? 0 : undefined}
      onClick={onClick}
      onKeyDown={pressable ? pressKeys(onClick) : undefined}
      style={{
        width: size,
        height: size,
        borderRadius: size / 3.2,
        flexShrink: 0,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: filled ? 'var(--accent)' : 'transparent',
        border: filled ? 'none' : '1.8px solid var(--sep-strong)',
        cursor: pressable ? 'pointer' : undefined,
      }}
    >
      {state === 'on' ? <Icon name="smallcheck" size={size * 0.6} color="#fff" stroke={3} /> : null}
      {state === 'some' ? <span style={{ width: size * 0.5, height: 2, borderRadius: 1, background: '#fff' }} /> : null}
    </span>
  );
}

// Screenshot names share a long prefix ("Screenshot 2026-03-14 at …"): the
// name takes two lines before it is cut, so cards in a narrow grid differ.
const twoLines = {
  display: '-webkit-box',
  WebkitBoxOrient: 'vertical',
  WebkitLineClamp: 2,
  overflow: 'hidden',
  overflowWrap: 'anywhere',
  lineHeight: 1.3,
};

export function ShotCard({ shot, thumb, folderName, ticked, active, label, onPreview, onToggle }) {
  const badge = shot.folder && shot.folder !== folderName;
  return (
    <div
      data-testid="shot-card"
      data-path={shot.path}
      style={{
        ...card,
        overflow: 'hidden',
        borderColor: active ? 'var(--accent)' : 'var(--sep)',
        boxShadow: active ? '0 0 0 2px var(--accent-soft)' : card.boxShadow,
      }}
    >
      <button
        type="button"
        title={shot.name}
        onClick={onPreview}
        style={{
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          width: '100%',
          aspectRatio: '16 / 10',
          padding: 0,
          border: 'none',
          background: 'var(--bg-card-2)',
          cursor: 'pointer',
          overflow: 'hidden',
        }}
      >
        {thumb ? (
          <img src={thumb} alt={shot.name} draggable={false} style={{ width: '100%', height: '100%', objectFit: 'cover', display: 'block' }} />
        ) : (
          <Icon name="photo" size={26} color="var(--text-3)" stroke={1.4} />
        )}
      </button>
      <div style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '10px 12px', borderTop: '1px solid var(--sep)' }}>
        <TriStateCheckbox state={ticked ? 'on' : 'off'} size={18} onClick={onToggle} label={label ?? shot.name} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <div title={shot.name} style={{ fontSize: 13, fontWeight: 600, ...twoLines }} data-testid="shot-name">
            {shot.name}
          </div>
          <div
            style={{
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'space-between',
              flexWrap: 'wrap',
              gap: 6,
              marginTop: 3,
              fontSize: 11.5,
              color: 'var(--text-3)',
            }}
          >
            <span style={{ whiteSpace: 'nowrap' }}>{formatShotDate(shot.taken_ms)}</span>
            {badge ? (
              <span
                style={{
                  padding: '1px 6px',
                  borderRadius: 5,
                  background: 'var(--amber-soft)',
                  color: 'var(--amber-text)',
                  fontWeight: 600,
                  // The folder is the chip's whole message: the row wraps before it is cut.
                  whiteSpace: 'nowrap',
                  flexShrink: 0,
                }}
              >
                {shot.folder}
              </span>
            ) : null}
            <span style={{ whiteSpace: 'nowrap' }}>{formatBytes(sizeOf(shot))}</span>
          </div>
        </div>
      </div>
    </div>
  );
}

export function PreviewFactRow({ label, value, last }) {
  return (
    <div
      style={{
        display: 'flex',
        justifyContent: 'space-between',
        gap: 12,
        padding: '9px 14px',
        fontSize: 12.5,
        borderBottom: last ? 'none' : '1px solid var(--sep)',
      }}
    >
      <span style={{ color: 'var(--text-3)', flexShrink: 0 }}>{label}</span>
      <span style={{ fontWeight: 600, textAlign: 'end', overflowWrap: 'anywhere' }}>{value}</span>
    </div>
  );
}

export function PreviewArrow({ side, onClick }) {
  const back = side === 'back';
  return (
    <button
      type="button"
      title={back ? 'Previous' : 'Next'}
      aria-label={back ? 'Previous' : 'Next'}
      onClick={onClick}
      style={{
        position: 'absolute',
        top: '50%',
        transform: 'translateY(-50%)',
        insetInlineStart: back ? 8 : undefined,
        insetInlineEnd: back ? undefined : 8,
        width: 32,
        height: 32,
        borderRadius: '50%',
        border: 'none',
        background: 'rgba(0, 0, 0, 0.45)',
        color: '#fff',
        fontSize: 19,
        lineHeight: 1,
        cursor: 'pointer',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      {back ? '‹' : '›'}
    </button>
  );
}

// The toolbar's and the preview's buttons carry an icon before their label.
const iconButton = { ...toolButton, display: 'flex', alignItems: 'center', gap: 6 };

const outlinedRed = (on) => ({
  ...iconButton,
  background: 'transparent',
  border: on ? '1px solid var(--red-soft)' : '1px solid var(--sep)',
  color: on ? 'var(--red-text)' : 'var(--text-3)',
  cursor: on ? 'pointer' : 'default',
});

export function EmptyState({ folder, foundBefore, loading, onScan }) {
  const place = folder ? shownPath(tildePath(folder.path)) : 'the usual folders';
  const gone = folder !== null && !folder.exists;
  let text = `None found. Quvel looked in ${place} and the other folders they usually land in.`;
  if (foundBefore) text = 'No screenshots left. New ones show up here on their own.';
  else if (gone) text = `macOS saves screenshots to ${place}, and that folder is not there any more.`;
  return (
    <div style={{ padding: '36px 44px 44px', maxWidth: 620 + 88, animation: 'vl-fade 0.3s ease-out' }}>
      <h1 style={screenTitle}>Screenshots</h1>
      <p style={screenSubtitle}>{text}</p>
      <div style={{ display: 'flex', gap: 10, marginTop: 20, flexWrap: 'wrap' }}>
        <button type="button" disabled={loading} onClick={onScan} style={{ ...secondaryButton, opacity: loading ? 0.6 : 1 }}>
          {loading ? 'Looking…' : 'Scan again'}
        </button>
        {foundBefore || gone ? null : (
          <button type="button" onClick={() => api.openScreenshotFolder().catch(() => {})} style={secondaryButton}>
            {`Open ${place}`}
          </button>
        )}
      </div>
    </div>
  );
}

export function Toolbar({ list, ticked, state, onSelect, onTrashAll, onTrashSelected, onDeleteSelected }) {
  const any = ticked.length > 0;
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        flexWrap: 'wrap',
        marginTop: 22,
        paddingTop: 16,
        borderTop: '1px solid var(--sep)',
      }}
    >
      <button
        type="button"
        onClick={onSelect}
        style={{ ...iconButton, border: 'none', background: 'transparent', color: 'var(--text-1)', padding: '6px 4px', gap: 9 }}
      >
        <TriStateCheckbox state={state} size={19} />
        {state === 'off' ? 'Select all' : 'Clear selection'}
      </button>
      <SelectedCount count={ticked.length} bytes={totalSize(ticked)} showBytes={any} data-testid="shots-selected" />
      {/* One group, so that on a narrow column the buttons wrap together and stay at the end. */}
      <div
        style={{ display: 'flex', alignItems: 'center', gap: 10, flexWrap: 'wrap', justifyContent: 'flex-end', marginInlineStart: 'auto' }}
      >
        <button type="button" onClick={onTrashAll} style={{ ...secondaryButton, padding: '8px 14px', fontSize: 13 }}>
          {`Trash all ${list.length}`}
        </button>
        <button type="button" disabled={!any} onClick={onDeleteSelected} style={outlinedRed(any)}>
          Delete permanently
        </button>
        <button
          type="button"
          disabled={!any}
          onClick={onTrashSelected}
          style={{ ...iconButton, ...filled(any, 'var(--red)') }}
        >
          <Icon name="trash" size={15} />
          Trash selected
        </button>
      </div>
    </div>
  );
}

export function PreviewPane({ shot, index, count, image, onClose, onStep, onTrash, onDelete }) {
  return (
    <aside
      aria-label="Preview"
      style={{
        width: 400,
        flexShrink: 0,
        borderInlineStart: '1px solid var(--sep)',
        background: 'var(--bg-card)',
        overflowY: 'auto',
        padding: '20px 22px 26px',
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <span style={{ fontSize: 15, fontWeight: 700 }}>Preview</span>
        <span style={{ flex: 1 }} />
        <span style={{ fontSize: 12.5, color: 'var(--text-3)' }} data-testid="preview-position">
          {`${index + 1} of ${count}`}
        </span>
        <button
          type="button"
          title="Close preview"
          aria-label="Close preview"
          onClick={onClose}
          style={{ background: 'none', border: 'none', color: 'var(--text-2)', fontSize: 14, cursor: 'pointer', padding: 4 }}
        >
          ✕
        </button>
      </div>
      <div
        style={{
          position: 'relative',
          marginTop: 14,
          borderRadius: 12,
          background: 'var(--bg-card-2)',
          aspectRatio: '16 / 10',
          overflow: 'hidden',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        {image ? (
          <img src={image} alt={shot.name} draggable={false} style={{ width: '100%', height: '100%', objectFit: 'contain', display: 'block' }} />
        ) : (
          <Icon name="photo" size={30} color="var(--text-3)" stroke={1.4} />
        )}
        {count > 1 ? (
          <>
            <PreviewArrow side="back" onClick={() => onStep(-1)} />
            <PreviewArrow side="next" onClick={() => onStep(1)} />
          </>
        ) : null}
      </div>
      <div style={{ fontSize: 13.5, fontWeight: 600, marginTop: 14, overflowWrap: 'anywhere' }} data-testid="preview-name">
        {shot.name}
      </div>
      <div style={{ ...card, marginTop: 12 }}>
        <PreviewFactRow label="Kind" value={shot.folder} />
        <PreviewFactRow label="Date" value={formatShotDate(shot.taken_ms)} />
        <PreviewFactRow label="Size" value={formatBytes(sizeOf(shot))} last />
      </div>
      <div style={{ display: 'flex', gap: 10, marginTop: 16 }}>
        <button
          type="button"
          onClick={() => api.revealScreenshot(shot.path).catch(() => {})}
          style={{ ...secondaryButton, flex: 1, padding: '10px 12px', fontSize: 13.5, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 7 }}
        >
          <Icon name="folder" size={15} />
          Reveal
        </button>
        <button
          type="button"
          onClick={onTrash}
          style={{ ...iconButton, flex: 1, justifyContent: 'center', padding: '10px 12px', fontSize: 13.5, ...filled(true, 'var(--red)') }}
        >
          <Icon name="trash" size={15} color="#fff" />
          Move to Trash
        </button>
      </div>
      <button
        type="button"
        onClick={onDelete}
        style={{ ...outlinedRed(true), width: '100%', justifyContent: 'center', marginTop: 10, padding: '10px 12px' }}
      >
        Delete permanently
      </button>
    </aside>
  );
}

