import { describe, expect, it, vi } from 'vitest';
import { api, subscribeAll } from './api.js';
import { NO_BRIDGE, invoke, listen, pickFolder, startWindowDrag, toggleWindowZoom } from './bridge.js';
import { activeFake, installFakeBridge, removeFakeBridge } from './testing/fakeBridge.js';
import { COMMANDS, EVENT_LIST, sampleValues } from './testing/wire.js';

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

// Every member with sample arguments, from the wire contract; api.js itself is
// checked against the contract in contract.test.js.
const INVOKING = COMMANDS.map((c) => [c.api, sampleValues(c)]);
const SUBSCRIBING = EVENT_LIST.map((e) => [e.api, e.name]);

describe('invoke', () => {
  it('resolves with the value and rejects with the bare sentence', async () => {
    const fake = activeFake();
    fake.answer('home_dir', '/Users/ann');
    await expect(invoke('home_dir')).resolves.toBe('/Users/ann');
    fake.reject('open_page', 'Could not open your browser: No such file or directory');
    const reason = await invoke('open_page', { name: 'feedback' }).catch((e) => e);
    expect(reason).toBe('Could not open your browser: No such file or directory');
    expect(typeof reason).toBe('string');
  });

  it('sends the wire message exactly', async () => {
    await invoke('disk_stats');
    expect(activeFake().calls).toEqual([{ kind: 'invoke', cmd: 'disk_stats', args: {} }]);
  });

  it('turns a handler that throws or answers nothing into a text rejection', async () => {
    window.webkit.messageHandlers.quvel.postMessage = () => Promise.reject(new Error('handler gone'));
    await expect(invoke('disk_stats')).rejects.toBe('handler gone');
    window.webkit.messageHandlers.quvel.postMessage = () => Promise.resolve(undefined);
    await expect(invoke('disk_stats')).rejects.toBe('The native side did not answer.');
  });
});

describe('api', () => {
  it('hands event handlers the payload alone, and nothing for apps://done and panel://opened', async () => {
    const fake = activeFake();
    const seen = {};
    await Promise.all(
      SUBSCRIBING.map(([member]) =>
        api[member]((...a) => {
          seen[member] = a;
        }),
      ),
    );
    for (const [member, event] of SUBSCRIBING) fake.emit(event, { from: event });
    for (const [member, event] of SUBSCRIBING) {
      if (member === 'onAppsDone' || member === 'onPanelOpened') expect(seen[member]).toEqual([]);
      else expect(seen[member]).toEqual([{ from: event }]);
    }
  });

  it('unsubscribing one listener leaves the others on the same event working', async () => {
    const fake = activeFake();
    const a = vi.fn();
    const b = vi.fn();
    const offA = await api.onScanCurrent(a);
    await api.onScanCurrent(b);
    await offA();
    fake.emit('scan://current', 'logs');
    expect(a).not.toHaveBeenCalled();
    expect(b).toHaveBeenCalledWith('logs');
    const unlisten = fake.calls.find((m) => m.kind === 'unlisten');
    expect(unlisten).toEqual({ kind: 'unlisten', event: 'scan://current', id: expect.any(Number) });
    expect(fake.listenerCount('scan://current')).toBe(1);
  });

  it('drops the callback before the shell has answered the unsubscribe', async () => {
    const fake = activeFake();
    const h = vi.fn();
    const off = await listen('scan://done', h);
    fake.hold('unlisten');
    const done = off();
    // The shell still delivers, but the page no longer listens.
    fake.emit('scan://done', { total_bytes: 1 });
    expect(h).not.toHaveBeenCalled();
    await fake.release('unlisten');
    await expect(done).resolves.toBeUndefined();
  });

  it('an unsubscribe the shell refuses still resolves', async () => {
    const fake = activeFake();
    const off = await listen('scan://done', () => {});
    fake.hold('unlisten');
    const done = off();
    await fake.rejectHeld('unlisten', 'no such listener');
    await expect(done).resolves.toBeUndefined();
  });

  it('a subscription answered after the clean-up ran is undone as soon as it exists', async () => {
    const fake = activeFake();
    fake.hold('listen');
    const h = vi.fn();
    const cleanup = subscribeAll([api.onScanCurrent(h)]);
    cleanup();
    await fake.release('listen');
    await flush();
    fake.emit('scan://current', 'caches');
    expect(h).not.toHaveBeenCalled();
    expect(fake.listenerCount('scan://current')).toBe(0);
  });
});

describe('the listener table', () => {
  it('uses the table the shell injected', async () => {
    const injected = new Map();
    const dispatch = vi.fn(function (r) {
      this.listeners.get(r.id)?.(r);
    });
    window.__quvel = { listeners: injected, dispatch };
    const h = vi.fn();
    await listen('scan://current', h);
    expect(injected.size).toBe(1);
    activeFake().emit('scan://current', 'caches');
    expect(dispatch).toHaveBeenCalledWith({ event: 'scan://current', id: expect.any(Number), payload: 'caches' });
    expect(h).toHaveBeenCalledWith({ event: 'scan://current', id: expect.any(Number), payload: 'caches' });
  });

  it('creates window.__quvel when the shell did not', async () => {
    delete window.__quvel;
    const h = vi.fn();
    await listen('scan://current', h);
    expect(window.__quvel.listeners).toBeInstanceOf(Map);
    window.__quvel.dispatch({ event: 'scan://current', id: [...window.__quvel.listeners.keys()][0], payload: 'logs' });
    expect(h).toHaveBeenCalledTimes(1);
  });
});

describe('without the bridge', () => {
  it('every member rejects and nothing throws synchronously', async () => {
    removeFakeBridge();
    const results = [];
    for (const [member, args] of INVOKING) results.push(api[member](...args));
    for (const [member] of SUBSCRIBING) results.push(api[member](() => {}));
    results.push(pickFolder('Choose a folder'));
    const settled = await Promise.allSettled(results);
    expect(settled.every((r) => r.status === 'rejected' && r.reason === NO_BRIDGE)).toBe(true);
    await expect(startWindowDrag()).resolves.toBeUndefined();
    await expect(toggleWindowZoom()).resolves.toBeUndefined();
    // Unsubscribe clean-ups of failed subscriptions do nothing.
    subscribeAll([api.onScanDone(() => {})])();
    await flush();
  });
});

describe('dialog and title-strip helpers', () => {
  it('asks for a folder and answers the path or null', async () => {
    installFakeBridge({ folder: '/Users/ann/Projects' });
    await expect(pickFolder('Protect a folder')).resolves.toBe('/Users/ann/Projects');
    installFakeBridge();
    await expect(pickFolder('Protect a folder')).resolves.toBeNull();
    expect(activeFake().calls).toEqual([{ kind: 'dialog.folder', title: 'Protect a folder' }]);
  });

  it('sends window.drag and window.zoom', async () => {
    await startWindowDrag();
    await toggleWindowZoom();
    expect(activeFake().calls).toEqual([{ kind: 'window.drag' }, { kind: 'window.zoom' }]);
  });
});
