// The start-up mark: set once the first frame of the page's content has been painted (the
// entry calls markFirstPaint from React's first commit), for the end-to-end helpers and the
// start-up benchmark to read (performance.getEntriesByName(FIRST_PAINT)).
export const FIRST_PAINT = 'quvel:first-paint';

// A callback of the next animation frame runs before that frame paints; one from inside it
// runs before the frame after, so the first one is on screen by then.
// `then` runs once the mark is set.
export function markFirstPaint(win = window, then = () => {}) {
  win.requestAnimationFrame(() => {
    win.requestAnimationFrame(() => {
      if (win.performance.getEntriesByName(FIRST_PAINT).length === 0) win.performance.mark(FIRST_PAINT);
      then();
    });
  });
}
