// The way back and forward, the breadcrumb of the folder on screen, and what
// the folder holds.
import { centred, disabledLook, row, type } from '../../styles.js';
import { canGoBack, canGoForward } from './model.js';

function HistoryArrow({ dir, enabled, onClick }) {
  const back = dir === 'back';
  return (
    <button
      type="button"
      title={back ? 'Back (⌘[)' : 'Forward (⌘])'}
      aria-label={back ? 'Back' : 'Forward'}
      disabled={!enabled}
      onClick={onClick}
      style={{
        width: 26,
        height: 26,
        borderRadius: 7,
        border: '1px solid var(--sep-strong)',
        background: 'var(--bg-card)',
        color: 'var(--text-1)',
        fontSize: 17,
        lineHeight: 1,
        flexShrink: 0,
        ...centred,
        ...disabledLook(!enabled, 0.45),
      }}
    >
      {back ? '‹' : '›'}
    </button>
  );
}

export default function NavRow({ history, crumbs, status, onBack, onForward, onCrumb }) {
  return (
    <div style={{ ...row(8), marginTop: 20, flexWrap: 'wrap' }}>
      <HistoryArrow dir="back" enabled={canGoBack(history)} onClick={onBack} />
      <HistoryArrow dir="forward" enabled={canGoForward(history)} onClick={onForward} />
      <div data-testid="space-crumbs" style={{ ...row(6), flexWrap: 'wrap', minWidth: 0, marginInlineStart: 6 }}>
        {crumbs.map((c, i) => {
          const last = i === crumbs.length - 1;
          return (
            <span key={`${i}:${c.path}`} style={{ ...row(6), minWidth: 0 }}>
              {i > 0 ? <span style={{ color: 'var(--text-3)' }}>›</span> : null}
              {last ? (
                <span style={{ fontSize: 13.5, fontWeight: 600, color: 'var(--text-1)' }}>{c.label}</span>
              ) : (
                <button
                  type="button"
                  onClick={() => onCrumb(c.path)}
                  style={{ background: 'none', border: 'none', padding: 0, fontSize: 13.5, fontWeight: 600, color: 'var(--accent-text)', cursor: 'pointer' }}
                >
                  {c.label}
                </button>
              )}
            </span>
          );
        })}
      </div>
      <span style={{ flex: 1 }} />
      <span style={type.label} data-testid="space-status">
        {status}
      </span>
    </div>
  );
}

