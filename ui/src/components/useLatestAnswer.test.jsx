import { StrictMode } from 'react';
import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useLatestAnswer } from './useLatestAnswer.js';

// Answers that the test settles by hand, in any order.
function deferred() {
  const calls = [];
  const ask = () =>
    new Promise((resolve, reject) => {
      calls.push({ resolve, reject });
    });
  return { ask, calls };
}

function mount(ask, key) {
  const seen = { current: null };
  function Probe({ k }) {
    seen.current = useLatestAnswer(ask, k);
    return null;
  }
  const view = render(
    <StrictMode>
      <Probe k={key} />
    </StrictMode>,
  );
  return { seen, rerender: (k) => view.rerender(<StrictMode><Probe k={k} /></StrictMode>), unmount: view.unmount };
}

const flush = () => act(async () => {});

describe('useLatestAnswer', () => {
  it('asks once per key, also in strict mode, and keeps only the latest answer', async () => {
    const { ask, calls } = deferred();
    const { seen, rerender } = mount(ask, 1);
    expect(calls).toHaveLength(1);
    expect(seen.current).toEqual({ value: undefined, answered: false, error: null, key: undefined });
    rerender(2);
    expect(calls).toHaveLength(2);
    calls[1].resolve('second');
    await flush();
    calls[0].resolve('first, late');
    await flush();
    expect(seen.current).toEqual({ value: 'second', answered: true, error: null, key: 2 });
    rerender(2);
    expect(calls).toHaveLength(2);
  });

  it('keeps the value on a rejection and gives its reason', async () => {
    const { ask, calls } = deferred();
    const { seen, rerender } = mount(ask, 'a');
    calls[0].resolve([1]);
    await flush();
    rerender('b');
    calls[1].reject('The Trash could not be read.');
    await flush();
    expect(seen.current).toEqual({ value: [1], answered: true, error: 'The Trash could not be read.', key: 'b' });
  });

  it('drops what arrives after the component went away', async () => {
    const { ask, calls } = deferred();
    const { seen, unmount } = mount(ask, 1);
    const before = seen.current;
    unmount();
    calls[0].resolve('late');
    await flush();
    expect(seen.current).toBe(before);
  });
});
