// The one table of backend calls. Screens and the store reach the native side
// only through these members (and the settings screen's folder picker).
import { NO_REPLY, invoke, listen } from './bridge.js';

// The sentence a failed call gives: a rejection is the bare sentence, anything else thrown
// on the way is shown by its message.
export const failureText = (reason) => (typeof reason === 'string' ? reason : String(reason?.message ?? reason));

// For a call whose failure changes nothing and is not told: opening a page or a folder,
// a figure that stays as it was.
export const ignore = () => {};

// Each reply is checked against the kind the wire contract gives it (a list,
// a record, a text, a boolean or a count); any other shape rejects like a
// reply that could not be read, so callers only ever meet the kind they asked
// for. Replies of commands that answer nothing are not looked at.
const REPLY_FITS = {
  list: Array.isArray,
  record: (v) => v !== null && typeof v === 'object' && !Array.isArray(v),
  text: (v) => typeof v === 'string',
  bool: (v) => typeof v === 'boolean',
  count: (v) => Number.isSafeInteger(v) && v >= 0,
};
const replyOf = (fits) => (call) => call.then((value) => (fits(value) ? value : Promise.reject(NO_REPLY)));
const list = replyOf(REPLY_FITS.list);
const record = replyOf(REPLY_FITS.record);
const text = replyOf(REPLY_FITS.text);
const bool = replyOf(REPLY_FITS.bool);
const count = replyOf(REPLY_FITS.count);

const payloadOf = (handler) => (delivered) => handler(delivered.payload);
const nothing = (handler) => () => handler();

// The four clean jobs' starts (startClean, quickClean, uninstallApps,
// uninstallItems) answer the job's id, which each of its clean events carries.
export const api = Object.freeze({
  startScan: () => invoke('start_scan'),
  startClean: (items, trashConfirmed) => count(invoke('start_clean', { items, trashConfirmed })),
  hasFullDiskAccess: () => bool(invoke('has_full_disk_access')),
  openFdaSettings: () => invoke('open_fda_settings'),
  readHistory: () => list(invoke('read_history')),
  diskStats: () => record(invoke('disk_stats')),
  swapInfo: () => record(invoke('swap_info')),
  homeDir: () => text(invoke('home_dir')),
  onScanSource: (handler) => listen('scan://source', payloadOf(handler)),
  onScanCurrent: (handler) => listen('scan://current', payloadOf(handler)),
  onScanDone: (handler) => listen('scan://done', payloadOf(handler)),
  onCleanProgress: (handler) => listen('clean://progress', payloadOf(handler)),
  onCleanDone: (handler) => listen('clean://done', payloadOf(handler)),
  onCleanWorking: (handler) => listen('clean://working', payloadOf(handler)),
  startAppScan: () => invoke('start_app_scan'),
  uninstallApps: (paths) => count(invoke('uninstall_apps', { paths })),
  uninstallItems: (paths) => count(invoke('uninstall_items', { paths })),
  appLeftovers: (appPath) => list(invoke('app_leftovers', { appPath })),
  onAppItem: (handler) => listen('apps://item', payloadOf(handler)),
  onAppsDone: (handler) => listen('apps://done', nothing(handler)),
  listSpace: (path) => record(invoke('list_space', { path })),
  spaceRoots: () => list(invoke('space_roots')),
  startDuplicatesScan: () => invoke('start_duplicates_scan'),
  onDupesDone: (handler) => listen('dupes://done', payloadOf(handler)),
  getSettings: () => record(invoke('get_settings')),
  setSettings: (settings) => invoke('set_settings', { settings }),
  systemAssets: () => list(invoke('system_assets')),
  setProtection: (key, on) => invoke('set_protection', { key, on }),
  builtinProtected: () => list(invoke('builtin_protected')),
  quickClean: () => count(invoke('quick_clean')),
  hidePanel: () => invoke('hide_panel'),
  startBreakdown: () => invoke('start_breakdown'),
  explainPath: (path) => record(invoke('explain_path', { path })),
  appIcon: (bundle) => text(invoke('app_icon', { bundle })),
  listScreenshots: () => list(invoke('list_screenshots')),
  screenshotThumb: (path, size) => text(invoke('screenshot_thumb', { path, size })),
  revealScreenshot: (path) => invoke('reveal_screenshot', { path }),
  openPage: (name) => invoke('open_page', { name }),
  checkUpdate: () => record(invoke('check_update')),
  installUpdate: () => text(invoke('install_update')),
  onUpdateProgress: (handler) => listen('update://progress', payloadOf(handler)),
  quitForUpdate: () => invoke('quit_for_update'),
  openScreenshotFolder: () => invoke('open_screenshot_folder'),
  screenshotFolder: () => record(invoke('screenshot_folder')),
  scanDownloadsAll: () => list(invoke('scan_downloads_all')),
  scanUnsupportedApps: () => list(invoke('scan_unsupported_apps')),
  onBreakdown: (handler) => listen('storage://breakdown', payloadOf(handler)),
  memStats: () => record(invoke('mem_stats')),
  quitApp: (pid, startTime, executable) => invoke('quit_app', { pid, startTime, executable }),
  purgeMemory: () => count(invoke('purge_memory')),
  deviceInfo: () => record(invoke('device_info')),
  systemHealth: () => record(invoke('system_health')),
  openActivityMonitor: () => invoke('open_activity_monitor'),
  showMain: () => invoke('show_main'),
  listTrash: () => list(invoke('list_trash')),
  openTrash: () => invoke('open_trash'),
  planAdminDelete: (paths) => record(invoke('plan_admin_delete', { paths })),
  deleteTrashItemsAsAdmin: (paths) => count(invoke('delete_trash_items_as_admin', { paths })),
  onSpaceSize: (handler) => listen('space://size', payloadOf(handler)),
  onPanelOpened: (handler) => listen('panel://opened', nothing(handler)),
});

// Subscribes to several events at once, for a component's mount effect.
// The returned clean-up waits for each subscription and undoes it, so one that
// is answered only after the component went away is undone as soon as it exists.
// A subscription that fails (no shell) is simply absent.
export function subscribeAll(subscriptions) {
  const pending = subscriptions.map((p) => Promise.resolve(p).catch(() => null));
  const ready = Promise.all(pending);
  const cleanup = () => {
    for (const p of pending) p.then((unlisten) => (unlisten ? unlisten() : undefined));
  };
  cleanup.ready = ready;
  return cleanup;
}
