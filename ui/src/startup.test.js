import { expect, it } from 'vitest';
import { FIRST_PAINT, markFirstPaint } from './startup.js';

// A window whose frames run when the test says so.
function fakeWindow() {
  const frames = [];
  const marks = [];
  return {
    frames,
    marks,
    requestAnimationFrame: (callback) => frames.push(callback),
    performance: {
      mark: (name) => marks.push(name),
      getEntriesByName: (name) => marks.filter((mark) => mark === name),
    },
  };
}

it('marks the first paint once the first frame is on screen, and only once', () => {
  const win = fakeWindow();
  markFirstPaint(win);
  markFirstPaint(win);
  win.frames.splice(0).forEach((frame) => frame());
  expect(win.marks).toEqual([]);
  win.frames.splice(0).forEach((frame) => frame());
  expect(win.marks).toEqual([FIRST_PAINT]);
});
