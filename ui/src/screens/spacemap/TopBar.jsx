// The bar of the largest entries of the folder on screen and its legend: a
// press opens a folder or finds a file below.
import { formatBytes } from '../../format.js';
import { row } from '../../styles.js';
import { nameText } from './FolderList.jsx';
import { isHidden, pickTitle, spaceColor } from './model.js';

export default function TopBar({ top, rest, measuring, onPick }) {
  return (
    <div style={{ marginTop: 22 }}>
      <div style={{ display: 'flex', height: 44, gap: 3, borderRadius: 10, overflow: 'hidden' }} data-testid="space-bar">
        {top.map((e, i) => (
          <button
            key={e.path}
            type="button"
            title={pickTitle(e, true)}
            aria-label={pickTitle(e, true)}
            onClick={() => onPick(e)}
            style={{ flex: `${e.size} 1 0`, minWidth: 0, border: 'none', padding: 0, background: spaceColor(i), cursor: 'pointer' }}
          />
        ))}
        {rest > 0 ? (
          <div
            title={`${formatBytes(rest)} ${measuring ? 'still being measured' : 'in everything else'}`}
            style={{ flex: `${rest} 1 0`, minWidth: 0, background: 'var(--track)' }}
          />
        ) : null}
      </div>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: '6px 16px', marginTop: 12 }}>
        {top.map((e, i) => (
          <button
            key={e.path}
            type="button"
            title={pickTitle(e, false)}
            onClick={() => onPick(e)}
            style={{
              ...row(6),
              background: 'none',
              border: 'none',
              padding: 0,
              fontSize: 12.5,
              color: 'var(--text-1)',
              cursor: 'pointer',
              minWidth: 0,
            }}
          >
            <span style={{ width: 9, height: 9, borderRadius: 2, background: spaceColor(i), flexShrink: 0 }} />
            <span style={{ ...nameText, maxWidth: 220 }}>{e.name}</span>
            {isHidden(e.name) ? <span style={{ fontSize: 10.5, color: 'var(--text-3)' }}>hidden</span> : null}
            <span style={{ color: 'var(--text-3)' }}>{formatBytes(e.size)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

