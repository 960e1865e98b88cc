// The one-line notice under the title strip when a newer version is out. It
// checks by itself while automatic checks are allowed (at once, every 6 hours
// and when the window gains focus, never twice within 5 minutes), installs on
// request and ends with the instruction to quit and copy the new version.
// It shows only the manifest's version texts; the only page it opens is the
// site's own download page, by name.
import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import Icon from '../components/Icon.jsx';
import { SITE_HOST } from '../config.js';
import { downloadFraction } from './progress.js';
import { useUpdater } from './useUpdater.js';

export const CHECK_EVERY_MS = 21_600_000;
export const CHECK_AT_MOST_MS = 300_000;

const ignore = () => {};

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
  const { state, install } = useUpdater();
  const [shown, setShown] = useState(null);
  const [dismissed, setDismissed] = useState(null);
  const lastCheck = useRef(null);
  const phase = useRef(state.phase);
  phase.current = state.phase;
  // Answers count only while the banner is there and allowed to check.
  const active = useRef(false);

  const check = useCallback(() => {
    if (phase.current !== 'idle') return;
    const now = Date.now();
    if (lastCheck.current !== null && now - lastCheck.current < CHECK_AT_MOST_MS) return;
    lastCheck.current = now;
    api.checkUpdate().then((info) => {
      if (!active.current) return;
      setShown(info.newer === true ? info : null);
    }, ignore);
  }, []);

  useEffect(() => {
    if (!enabled) return undefined;
    active.current = true;
    check();
    const timer = setInterval(check, CHECK_EVERY_MS);
    window.addEventListener('focus', check);
    return () => {
      active.current = false;
      clearInterval(timer);
      window.removeEventListener('focus', check);
    };
  }, [enabled, check]);

  if (!shown || shown.latest === dismissed) return null;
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
        <button type="button" style={pill} onClick={() => api.quitForUpdate().catch(ignore)}>
          Quit Quvel
        </button>
      );
      break;
    case 'error':
      text = state.message;
      action = (
        <button type="button" style={pill} onClick={() => api.openPage('download').catch(ignore)}>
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
        <button type="button" style={pill} onClick={() => api.openPage('download').catch(ignore)}>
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
          onClick={() => setDismissed(shown.latest)}
          style={{ border: 'none', background: 'none', color: 'var(--text-3)', fontSize: 15, lineHeight: 1, cursor: 'pointer', padding: '0 4px' }}
        >
          ×
        </button>
      )}
    </div>
  );
}
