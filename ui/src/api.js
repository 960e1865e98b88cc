// The one table of backend calls. Screens and the store reach the native side
// only through these members (and the settings screen's folder picker).
import { invoke, listen } from './bridge.js';

// The sentence a failed call gives: a rejection is the bare sentence, anything else thrown
// on the way is shown by its message.
export const failureText = (reason) => (typeof reason === 'string' ? reason : String(reason?.message ?? reason));

const payloadOf = (handler) => (record) => handler(record.payload);
const nothing = (handler) => () => handler();

// The four clean jobs' starts (startClean, quickClean, uninstallApps,
// uninstallItems) answer the job's id, which each of its clean events carries.
export const api = Object.freeze({
  startScan: () => invoke('start_scan'),
  startClean: (items, trashConfirmed) => invoke('start_clean', { items, trashConfirmed }),
  hasFullDiskAccess: () => invoke('has_full_disk_access'),
  openFdaSettings: () => invoke('open_fda_settings'),
  readHistory: () => invoke('read_history'),
  diskStats: () => invoke('disk_stats'),
  swapInfo: () => invoke('swap_info'),
  homeDir: () => invoke('home_dir'),
  onScanSource: (handler) => listen('scan://source', payloadOf(handler)),
  onScanCurrent: (handler) => listen('scan://current', payloadOf(handler)),
  onScanDone: (handler) => listen('scan://done', payloadOf(handler)),
  onCleanProgress: (handler) => listen('clean://progress', payloadOf(handler)),
  onCleanDone: (handler) => listen('clean://done', payloadOf(handler)),
  startAppScan: () => invoke('start_app_scan'),
  uninstallApps: (paths) => invoke('uninstall_apps', { paths }),
  uninstallItems: (paths) => invoke('uninstall_items', { paths }),
  appLeftovers: (appPath) => invoke('app_leftovers', { appPath }),
  onAppItem: (handler) => listen('apps://item', payloadOf(handler)),
  onAppsDone: (handler) => listen('apps://done', nothing(handler)),
  listSpace: (path) => invoke('list_space', { path }),
  spaceRoots: () => invoke('space_roots'),
  startDuplicatesScan: () => invoke('start_duplicates_scan'),
  onDupesDone: (handler) => listen('dupes://done', payloadOf(handler)),
  getSettings: () => invoke('get_settings'),
  setSettings: (settings) => invoke('set_settings', { settings }),
  systemAssets: () => invoke('system_assets'),
  setProtection: (key, on) => invoke('set_protection', { key, on }),
  builtinProtected: () => invoke('builtin_protected'),
  quickClean: () => invoke('quick_clean'),
  hidePanel: () => invoke('hide_panel'),
  startBreakdown: () => invoke('start_breakdown'),
  explainPath: (path) => invoke('explain_path', { path }),
  appIcon: (bundle) => invoke('app_icon', { bundle }),
  listScreenshots: () => invoke('list_screenshots'),
  screenshotThumb: (path, size) => invoke('screenshot_thumb', { path, size }),
  revealScreenshot: (path) => invoke('reveal_screenshot', { path }),
  openPage: (name) => invoke('open_page', { name }),
  checkUpdate: () => invoke('check_update'),
  installUpdate: () => invoke('install_update'),
  onUpdateProgress: (handler) => listen('update://progress', payloadOf(handler)),
  quitForUpdate: () => invoke('quit_for_update'),
  openScreenshotFolder: () => invoke('open_screenshot_folder'),
  screenshotFolder: () => invoke('screenshot_folder'),
  scanDownloadsAll: () => invoke('scan_downloads_all'),
  scanUnsupportedApps: () => invoke('scan_unsupported_apps'),
  onBreakdown: (handler) => listen('storage://breakdown', payloadOf(handler)),
  memStats: () => invoke('mem_stats'),
  quitApp: (pid, startTime, executable) => invoke('quit_app', { pid, startTime, executable }),
  purgeMemory: () => invoke('purge_memory'),
  deviceInfo: () => invoke('device_info'),
  systemHealth: () => invoke('system_health'),
  openActivityMonitor: () => invoke('open_activity_monitor'),
  showMain: () => invoke('show_main'),
  listTrash: () => invoke('list_trash'),
  openTrash: () => invoke('open_trash'),
  planAdminDelete: (paths) => invoke('plan_admin_delete', { paths }),
  deleteTrashItemsAsAdmin: (paths) => invoke('delete_trash_items_as_admin', { paths }),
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
