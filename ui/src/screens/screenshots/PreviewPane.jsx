// The preview beside the grid: the larger image with its arrows, the
// screenshot's facts, and Reveal, Move to Trash and Delete permanently.
import Icon from '../../components/Icon.jsx';
import { formatBytes, formatDay } from '../../format.js';
import { card, centred, filled, row, secondaryButton, type } from '../../styles.js';
import ShotImage from './ShotImage.jsx';
import { iconButton, outlinedRed } from './Toolbar.jsx';

function FactRow({ label, value, last }) {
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

function Arrow({ side, onClick }) {
  const back = side === 'back';
  return (
    <button
      type="button"
      title={back ? 'Previous' : 'Next'}
      aria-label={back ? 'Previous' : 'Next'}
      onClick={onClick}
      style={{
        ...centred,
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
      }}
    >
      {back ? '‹' : '›'}
    </button>
  );
}

const pane = {
  width: 400,
  flexShrink: 0,
  borderInlineStart: '1px solid var(--sep)',
  background: 'var(--bg-card)',
  overflowY: 'auto',
  padding: '20px 22px 26px',
};

const wideButton = { flex: 1, padding: '10px 12px', fontSize: 13.5, justifyContent: 'center' };

export default function PreviewPane({ shot, index, count, image, onClose, onStep, onReveal, onTrash, onDelete }) {
  return (
    <aside aria-label="Preview" style={pane}>
      <div style={row(10)}>
        <span style={{ fontSize: 15, fontWeight: 700 }}>Preview</span>
        <span style={{ flex: 1 }} />
        <span style={type.label} data-testid="preview-position">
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
          ...centred,
          position: 'relative',
          marginTop: 14,
          borderRadius: 12,
          background: 'var(--bg-card-2)',
          aspectRatio: '16 / 10',
          overflow: 'hidden',
        }}
      >
        <ShotImage src={image} alt={shot.name} fit="contain" iconSize={30} />
        {count > 1 ? (
          <>
            <Arrow side="back" onClick={() => onStep(-1)} />
            <Arrow side="next" onClick={() => onStep(1)} />
          </>
        ) : null}
      </div>
      <div style={{ fontSize: 13.5, fontWeight: 600, marginTop: 14, overflowWrap: 'anywhere' }} data-testid="preview-name">
        {shot.name}
      </div>
      <div style={{ ...card, marginTop: 12 }}>
        <FactRow label="Folder" value={shot.folder} />
        <FactRow label="Date" value={formatDay(shot.taken_ms)} />
        <FactRow label="Size" value={formatBytes(shot.size)} last />
      </div>
      <div style={{ display: 'flex', gap: 10, marginTop: 16 }}>
        <button type="button" onClick={() => onReveal(shot.path)} style={{ ...secondaryButton, ...centred, ...wideButton, gap: 7 }}>
          <Icon name="folder" size={15} />
          Reveal
        </button>
        <button type="button" onClick={onTrash} style={{ ...iconButton, ...wideButton, ...filled(true, 'var(--red)') }}>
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
