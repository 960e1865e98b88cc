// Each screen is shown in a pane of its own, which opens at its top. A screen that "Done"
// brings back from a clean started there opens where the user was: the pane scrolled as it
// was, once the screen's lists have grown tall enough again (they may arrive later), unless
// the user scrolls first.
import { useLayoutEffect } from 'react';

const USER_MOVES = ['wheel', 'pointerdown', 'keydown', 'touchstart'];

function restoreScroll(pane, target) {
  let done = false;
  const observers = [];
  const stop = () => {
    if (done) return;
    done = true;
    for (const o of observers) o.disconnect();
    for (const type of USER_MOVES) pane.removeEventListener(type, stop);
  };
  const apply = () => {
    if (done) return;
    pane.scrollTop = target;
    if (Math.abs(pane.scrollTop - target) < 1) stop();
  };
  for (const type of USER_MOVES) pane.addEventListener(type, stop, { passive: true });
  const changed = new MutationObserver(apply);
  changed.observe(pane, { childList: true, subtree: true, characterData: true });
  observers.push(changed);
  if (typeof ResizeObserver === 'function' && pane.firstElementChild) {
    const grown = new ResizeObserver(apply);
    grown.observe(pane.firstElementChild);
    observers.push(grown);
  }
  apply();
  return stop;
}

// `pane` is the scrolling element the screen is drawn in.
export function usePlaceKept(store, pane) {
  const { s, resetPlace } = store;
  const arrived = s.arrivedPlace?.screen === s.screen ? s.arrivedPlace : null;
  // Before the screen's own effects note anything: layout effects run first.
  useLayoutEffect(() => {
    resetPlace(s.screen, arrived);
    const target = Number(arrived?.scroll) || 0;
    if (target <= 0 || !pane.current) return undefined;
    return restoreScroll(pane.current, target);
    // Once per screen shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [s.screen]);
}
