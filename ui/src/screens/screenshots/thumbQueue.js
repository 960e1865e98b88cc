// One queue of screenshot thumbnail requests for the whole page: rendering is
// slow and runs on the native main thread, so at most four are outstanding
// and the rest wait their turn, first in first out. Each request is the call
// that asks for its thumbnail.

export const THUMB_CONCURRENCY = 4;
export const GRID_THUMB_SIZE = 480;
export const PREVIEW_THUMB_SIZE = 1200;

const pending = [];
let running = 0;
// Raised by a reset, so that answers of an earlier queue count for nothing.
let generation = 0;

// Only an image may become an image's source.
export const imageOrEmpty = (value) => (value.startsWith('data:image/') ? value : '');

export function pumpThumbQueue() {
  while (running < THUMB_CONCURRENCY && pending.length > 0) {
    const request = pending.shift();
    const mine = generation;
    running++;
    let answer;
    try {
      answer = Promise.resolve(request.ask());
    } catch {
      answer = Promise.resolve('');
    }
    answer
      .then(imageOrEmpty, () => '')
      .then((text) => {
        if (mine !== generation) return;
        running--;
        request.resolve(text);
        pumpThumbQueue();
      });
  }
}

// A promise of the thumbnail `ask` answers ("" when it failed). `onDrop` runs
// instead of an answer when the request is dropped before it was sent.
export function requestThumb(ask, onDrop = () => {}) {
  return new Promise((resolve) => {
    pending.push({ ask, resolve, onDrop });
    pumpThumbQueue();
  });
}

// Drops every request not sent yet; those already sent finish normally.
export function clearThumbQueue() {
  for (const request of pending.splice(0)) request.onDrop();
}

export const thumbsRunning = () => running;

// For tests: a fresh queue, as at page start.
export function resetThumbQueue() {
  pending.length = 0;
  running = 0;
  generation++;
}
