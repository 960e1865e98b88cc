// What the foot of the panel does: frees inactive memory after macOS's
// password prompt, one prompt at a time, and tells how it went in the line
// under the clean button; the figures are asked again 600 ms after the answer.
import { useRef } from 'react';
import { api, failureText } from '../api.js';
import { PASSWORD_PROMPT, purgedSentence } from './model.js';

export const AFTER_PURGE_MS = 600;

// `mounted`: whether the panel is still there; `say` sets the line; `refreshLater(ms)`
// asks for the figures again.
export function useFreeMemory(mounted, say, refreshLater) {
  const purging = useRef(false);
  return async () => {
    if (purging.current) return;
    purging.current = true;
    say(PASSWORD_PROMPT);
    try {
      const n = await api.purgeMemory();
      if (!mounted.current) return;
      say(purgedSentence(n));
      refreshLater(AFTER_PURGE_MS);
    } catch (reason) {
      if (mounted.current) say(failureText(reason));
    } finally {
      purging.current = false;
    }
  };
}
