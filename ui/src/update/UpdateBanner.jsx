// The one-line notice under the title strip when a newer version is out. It
// checks by itself while automatic checks are allowed (its data hook says
// when), installs on request and ends with the instruction to quit and copy
// the new version.
// It shows only the manifest's version texts; the only page it opens is the
// site's own download page, by name.
import Icon from '../components/Icon.jsx';
import { SITE_HOST } from '../config.js';
import { downloadFraction } from './progress.js';
import { useUpdateBanner } from './useUpdateBanner.js';

const pill = {
  padding: '4px 12px',
  borderRadius: 20,
  border: 'none',
  background: 'var(--accent-fill)',
  color: '#fff',
  fontSize: 12,
  fontWeight: 600,
  cursor: 'pointer',
  flexShrink: 0,
};

function Progress({ state }) {
  const fraction = downloadFraction(state);
  const pct = fraction === null ? null : Math.round(fraction * 100);
  return (
    <>
      <span
        role="progressbar"
        aria-label="Download"
        aria-valuenow={pct ?? undefined}
        aria-valuemin={0}
        aria-valuemax={100}
        style={{ width: 120, height: 5, borderRadius: 3, background: 'var(--sep)', overflow: 'hidden', flexShrink: 0 }}
      >
        <span
          data-testid="download-fill"
          style={{
            display: 'block',
            height: '100%',
            width: pct === null ? '50%' : `${pct}%`,
            background: 'var(--accent)',
            transition: 'width 0.2s',
          }}
        />
      </span>
      {pct === null ? null : (
        <span data-testid="download-pct" style={{ color: 'var(--text-3)', fontVariantNumeric: 'tabular-nums' }}>
          {`${pct}%`}
        </span>
      )}
    </>
  );
}

export default function UpdateBanner({ enabled }) {
  const { state, shown, install, dismiss, quitForUpdate, openDownload } = useUpdateBanner(enabled);
  if (!shown) return null;
  const latest = String(shown.latest ?? '');

  let text;
  let action = null;
  switch (state.phase) {
    case 'downloading':
      text = `Downloading Quvel ${latest}…`;
      break;
    case 'ready':
      text = `Quvel ${state.version} is ready. Quit Quvel, then drag it onto Applications.`;
      action = (
        <button type="button" style={pill} onClick={quitForUpdate}>
          Quit Quvel
        </button>
      );
      break;
    case 'error':
      text = state.message;
      action = (
        <button type="button" style={pill} onClick={openDownload}>
          {`Open ${SITE_HOST}`}
        </button>
      );
      break;
    default:
      text = `Quvel ${latest} is available. You have ${String(shown.current ?? '')}.`;
      action = shown.can_install ? (
        <button type="button" style={pill} onClick={install}>
          Install
        </button>
      ) : (
        <button type="button" style={pill} onClick={openDownload}>
          Get it
        </button>
      );
  }

  return (
    <div
      role="status"
      data-testid="update-banner"
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 10,
        padding: '7px 16px',
        fontSize: 12.5,
        background: 'var(--accent-soft)',
        borderBottom: '1px solid var(--sep)',
        flexShrink: 0,
      }}
    >
      <Icon name="arrow" size={15} color="var(--accent)" />
      <span
        data-testid="update-text"
        style={{ fontWeight: 600, color: state.phase === 'error' ? 'var(--amber-text)' : 'var(--text-2)' }}
      >
        {text}
      </span>
      {state.phase === 'downloading' ? <Progress state={state} /> : null}
      {action}
      {state.phase === 'downloading' ? null : (
        <button
          type="button"
          aria-label="Dismiss"
          onClick={dismiss}
          style={{ border: 'none', background: 'none', color: 'var(--text-3)', fontSize: 15, lineHeight: 1, cursor: 'pointer', padding: '0 4px' }}
        >
          ×
        </button>
      )}
    </div>
  );
}
