// One screenshot of the grid: its thumbnail (a press previews it), its tick,
// name, day, folder (where it is not the usual one) and size.
import { formatBytes, formatDay } from '../../format.js';
import { card, centred, grow, row } from '../../styles.js';
import ShotImage from './ShotImage.jsx';
import ShotTick from './ShotTick.jsx';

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

export default function ShotCard({ shot, thumb, folderName, ticked, active, label, onPreview, onToggle }) {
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
          ...centred,
          width: '100%',
          aspectRatio: '16 / 10',
          padding: 0,
          border: 'none',
          background: 'var(--bg-card-2)',
          cursor: 'pointer',
          overflow: 'hidden',
        }}
      >
        <ShotImage src={thumb} alt={shot.name} fit="cover" iconSize={26} />
      </button>
      <div style={{ ...row(10), padding: '10px 12px', borderTop: '1px solid var(--sep)' }}>
        <ShotTick state={ticked ? 'on' : 'off'} size={18} onClick={onToggle} label={label ?? shot.name} />
        <div style={grow}>
          <div title={shot.name} style={{ fontSize: 13, fontWeight: 600, ...twoLines }} data-testid="shot-name">
            {shot.name}
          </div>
          <div
            style={{
              ...row(6),
              justifyContent: 'space-between',
              flexWrap: 'wrap',
              marginTop: 3,
              fontSize: 11.5,
              color: 'var(--text-3)',
            }}
          >
            <span style={{ whiteSpace: 'nowrap' }}>{formatDay(shot.taken_ms)}</span>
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
            <span style={{ whiteSpace: 'nowrap' }}>{formatBytes(shot.size)}</span>
          </div>
        </div>
      </div>
    </div>
  );
}

