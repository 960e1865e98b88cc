// The update banner's data: the check it makes by itself while automatic
// checks are allowed (at once, every 6 hours and when the window gains focus,
// never twice within 5 minutes, and not while an install is under way), the
// newer version it found, the one the user dismissed, and its actions.
import { useCallback, useEffect, useRef, useState } from 'react';
import { api, ignore } from '../api.js';
import { useUpdater } from './useUpdater.js';

export const CHECK_EVERY_MS = 21_600_000;
export const CHECK_AT_MOST_MS = 300_000;

// `shown`: the check's answer while it names a newer version, else null.
function useUpdateCheck(enabled, phase) {
  const [shown, setShown] = useState(null);
  const lastCheck = useRef(null);
  const phaseNow = useRef(phase);
  phaseNow.current = phase;
  // Answers count only while the banner is there and allowed to check.
  const active = useRef(false);

  const check = useCallback(() => {
    if (phaseNow.current !== 'idle') return;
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

  return shown;
}

export function useUpdateBanner(enabled) {
  const { state, install } = useUpdater();
  const shown = useUpdateCheck(enabled, state.phase);
  const [dismissed, setDismissed] = useState(null);
  return {
    state,
    // The newer version to tell of, unless the user dismissed that one.
    shown: shown && shown.latest !== dismissed ? shown : null,
    install,
    dismiss: () => setDismissed(shown?.latest),
    quitForUpdate: () => api.quitForUpdate().catch(ignore),
    openDownload: () => api.openPage('download').catch(ignore),
  };
}
