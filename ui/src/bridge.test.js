import { describe, expect, it, vi } from 'vitest';
import { api, subscribeAll } from './api.js';
import { NO_BRIDGE, invoke, listen, pickFolder, startWindowDrag, toggleWindowZoom } from './bridge.js';
import { COMMAND_ARGS, EVENTS, activeFake, installFakeBridge, removeFakeBridge } from './testing/fakeBridge.js';

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

const request = { path: '/Users/ann/Library/Caches/x', name: 'x', category: 'caches', size: 10 };

// Every invoking member with sample arguments, the command it must send and
// exactly the argument object it must send.
const INVOKING = [
  ['startScan', [], 'start_scan', {}],
  ['startClean', [[request], true], 'start_clean', { items: [request], trashConfirmed: true }],
  ['hasFullDiskAccess', [], 'has_full_disk_access', {}],
  ['openFdaSettings', [], 'open_fda_settings', {}],
  ['readHistory', [], 'read_history', {}],
  ['diskStats', [], 'disk_stats', {}],
  ['swapInfo', [], 'swap_info', {}],
  ['homeDir', [], 'home_dir', {}],
  ['startAppScan', [], 'start_app_scan', {}],
  ['uninstallApps', [['/Applications/A.app']], 'uninstall_apps', { paths: ['/Applications/A.app'] }],
  ['uninstallItems', [['/Applications/A.app', '/x']], 'uninstall_items', { paths: ['/Applications/A.app', '/x'] }],
  ['appLeftovers', ['/Applications/A.app'], 'app_leftovers', { appPath: '/Applications/A.app' }],
  ['listSpace', ['/Users/ann'], 'list_space', { path: '/Users/ann' }],
  ['spaceRoots', [], 'space_roots', {}],
  ['startDuplicatesScan', [], 'start_duplicates_scan', {}],
  ['getSettings', [], 'get_settings', {}],
  ['setSettings', [{ clean_method: 'trash' }], 'set_settings', { settings: { clean_method: 'trash' } }],
  ['systemAssets', [], 'system_assets', {}],
  ['setProtection', ['Documents', false], 'set_protection', { key: 'Documents', on: false }],
  ['builtinProtected', [], 'builtin_protected', {}],
  ['quickClean', [], 'quick_clean', {}],
  ['hidePanel', [], 'hide_panel', {}],
  ['startBreakdown', [], 'start_breakdown', {}],
  ['explainPath', ['/x'], 'explain_path', { path: '/x' }],
  ['appIcon', ['/Applications/A.app'], 'app_icon', { bundle: '/Applications/A.app' }],
  ['listScreenshots', [], 'list_screenshots', {}],
  ['screenshotThumb', ['/x.png', 480], 'screenshot_thumb', { path: '/x.png', size: 480 }],
  ['revealScreenshot', ['/x.png'], 'reveal_screenshot', { path: '/x.png' }],
  ['openPage', ['feedback'], 'open_page', { name: 'feedback' }],
  ['checkUpdate', [], 'check_update', {}],
  ['installUpdate', [], 'install_update', {}],
  ['quitForUpdate', [], 'quit_for_update', {}],
  ['openScreenshotFolder', [], 'open_screenshot_folder', {}],
  ['screenshotFolder', [], 'screenshot_folder', {}],
  ['scanDownloadsAll', [], 'scan_downloads_all', {}],
  ['scanUnsupportedApps', [], 'scan_unsupported_apps', {}],
  ['memStats', [], 'mem_stats', {}],
  ['quitApp', [4242], 'quit_app', { pid: 4242 }],
  ['purgeMemory', [], 'purge_memory', {}],
  ['deviceInfo', [], 'device_info', {}],
  ['systemHealth', [], 'system_health', {}],
  ['openActivityMonitor', [], 'open_activity_monitor', {}],
  ['showMain', [], 'show_main', {}],
  ['listTrash', [], 'list_trash', {}],
  ['openTrash', [], 'open_trash', {}],
  ['planAdminDelete', [['/Users/ann/.Trash/a']], 'plan_admin_delete', { paths: ['/Users/ann/.Trash/a'] }],
  ['deleteTrashItemsAsAdmin', [['/Users/ann/.Trash/a']], 'delete_trash_items_as_admin', { paths: ['/Users/ann/.Trash/a'] }],
];

const SUBSCRIBING = [
  ['onScanSource', 'scan://source'],
  ['onScanCurrent', 'scan://current'],
  ['onScanDone', 'scan://done'],
  ['onCleanProgress', 'clean://progress'],
  ['onCleanDone', 'clean://done'],
  ['onAppItem', 'apps://item'],
  ['onAppsDone', 'apps://done'],
  ['onDupesDone', 'dupes://done'],
  ['onUpdateProgress', 'update://progress'],
  ['onBreakdown', 'storage://breakdown'],
  ['onSpaceSize', 'space://size'],
  ['onPanelOpened', 'panel://opened'],
];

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
  it('has the 59 members in order, covering every command and event once', () => {
    expect(Object.keys(api)).toHaveLength(59);
    expect(INVOKING.map(([m]) => m).concat(SUBSCRIBING.map(([m]) => m)).sort()).toEqual(Object.keys(api).sort());
    expect(INVOKING.map(([, , cmd]) => cmd).sort()).toEqual(Object.keys(COMMAND_ARGS).sort());
    expect(SUBSCRIBING.map(([, e]) => e).sort()).toEqual([...EVENTS].sort());
    expect(Object.keys(api).slice(0, 3)).toEqual(['startScan', 'startClean', 'hasFullDiskAccess']);
    expect(Object.keys(api).at(-1)).toBe('onPanelOpened');
  });

  it.each(INVOKING)('%s sends %s with exactly its argument keys', async (member, args, cmd, sent) => {
    const fake = activeFake();
    await api[member](...args).catch(() => {});
    expect(fake.invocations()).toEqual([{ kind: 'invoke', cmd, args: sent }]);
  });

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
