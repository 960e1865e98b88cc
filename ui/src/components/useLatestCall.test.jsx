import { StrictMode } from 'react';
import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useLatestCall } from './useLatestCall.js';

// Calls that the test settles by hand, in any order; what the callbacks saw.
function harness() {
  const calls = [];
  const seen = [];
  const ask = () => new Promise((resolve, reject) => calls.push({ resolve, reject }));
  const latest = { current: null };
  function Probe() {
    latest.current = useLatestCall();
    return null;
  }
  const view = render(
    <StrictMode>
      <Probe />
    </StrictMode>,
  );
  const call = (name) => latest.current.call(ask, (v) => seen.push([name, 'answer', v]), (r) => seen.push([name, 'failure', r]));
  return { calls, seen, latest, call, unmount: view.unmount };
}

const flush = () => act(async () => {});

describe('useLatestCall', () => {
  it('hands on only the latest call, answered or refused, and is busy until that one settles', async () => {
    const { calls, seen, latest, call } = harness();
    call('first');
    call('second');
    expect(latest.current.busy()).toBe(true);
    calls[1].reject('The folder could not be read.');
    await flush();
    calls[0].resolve('first, late');
    await flush();
    expect(seen).toEqual([['second', 'failure', 'The folder could not be read.']]);
    expect(latest.current.busy()).toBe(false);
  });

  it('drops an answer after drop() or after the component went away, and takes a throw as a refusal', async () => {
    const { calls, seen, latest, call, unmount } = harness();
    call('dropped');
    latest.current.drop();
    expect(latest.current.busy()).toBe(false);
    calls[0].resolve('late');
    await flush();
    latest.current.call(() => {
      throw 'No bridge.';
    }, undefined, (r) => seen.push(['thrown', 'failure', r]));
    await flush();
    call('gone');
    unmount();
    calls[1].resolve('after unmount');
    await flush();
    expect(seen).toEqual([['thrown', 'failure', 'No bridge.']]);
  });
});
