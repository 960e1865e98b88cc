// Realistic records for the fake bridge, shaped exactly like the native side's.
// Everything is built from a home folder so tests can pick their own. Paths
// are wire paths (../wirePath.js); names are their display text. The screens'
// states build on them, so nothing here runs on loading but pure calls: the
// page's bundle, which names the states and never reads them, keeps none of it.
import { shownPath } from '../wirePath.js';

export const SOURCES = /* @__PURE__ */ Object.freeze([
  'caches',
  'logs',
  'trash',
  'installers',
  'xcode',
  'dev_caches',
  'app_datacaches',
  'sandbox_caches',
  'docker',
  'snapshots',
  'ios_backups',
  'ai_models',
  'downloads',
  'node_modules',
  'orphans',
  'protected',
]);

export const DEFAULT_HOME = '/Users/ann';

export const TRASH_REASON =
  'Already in your Trash. Removing it here is permanent, so Quvel always asks first.';

export function defaultSettings() {
  return { clean_method: 'immediate', auto_empty_days: 0, whitelist: [], updates_auto: true, unprotected: [] };
}

// `foreign`: part of it belongs to another user (a Trash item only an administrator can empty).
export function scanItem(path, category, size, tier, reason, name, kind = 'entry', foreign = false) {
  const last = path.split('/').filter(Boolean).pop() ?? path;
  return { path, category, name: name ?? shownPath(last), size, tier, reason, kind, foreign };
}

export function sourceResult(source, items = [], skipped = null) {
  return { source, items: skipped ? [] : items, skipped };
}

// One answer per source, in the scan's fixed order: mostly green caches, amber
// backups and models, red protected data, one source that could not look.
export function sampleSourceResults(home = DEFAULT_HOME) {
  const h = home;
  const appCache = 'App cache. The app rebuilds it when it needs it.';
  const items = {
    caches: [
      scanItem(`${h}/Library/Caches/com.spotify.client`, 'caches', 1_240_000_000, 'green', appCache),
      scanItem(`${h}/Library/Caches/Google`, 'caches', 845_000_000, 'green', appCache),
      scanItem(`${h}/Library/Caches/com.apple.Safari`, 'caches', 96_500_000, 'green', appCache),
    ],
    logs: [
      scanItem(`${h}/Library/Logs/DiagnosticReports`, 'logs', 12_400_000, 'green', 'Crash and diagnostic logs. Only useful for debugging.'),
    ],
    trash: [
      scanItem(`${h}/.Trash/old-project.zip`, 'trash', 230_000_000, 'green', TRASH_REASON),
      scanItem(`${h}/.Trash/Screen Recording.mov`, 'trash', 88_000_000, 'green', TRASH_REASON),
    ],
    installers: [
      scanItem(`${h}/Downloads/Docker.dmg`, 'installers', 610_000_000, 'green', 'Disk image in Downloads. The app it installed does not need it.'),
    ],
    xcode: [
      scanItem(`${h}/Library/Developer/Xcode/DerivedData`, 'xcode', 4_100_000_000, 'green', 'Xcode build products. Rebuilt on the next build.'),
    ],
    dev_caches: [
      scanItem(`${h}/.npm/_cacache`, 'dev_caches', 1_530_000_000, 'green', 'npm package cache. Downloaded again when needed.'),
    ],
    app_datacaches: [
      scanItem('appcache://Slack', 'app_datacaches', 320_000_000, 'green', 'Cache folders Slack keeps in Application Support.', 'Slack'),
    ],
    sandbox_caches: [
      scanItem(`${h}/Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Caches`, 'sandbox_caches', 95_000_000, 'green', 'Cache of a sandboxed app.', 'Slack (sandbox)'),
    ],
    snapshots: [],
    ios_backups: [
      scanItem(`${h}/Library/Application Support/MobileSync/Backup/00008030-001A2C`, 'ios_backups', 18_200_000_000, 'amber', 'iPhone backup from March. The only copy of that device at that date.', 'iPhone backup'),
    ],
    ai_models: [
      scanItem(`${h}/.ollama/models`, 'ai_models', 7_400_000_000, 'amber', 'Ollama models. Downloaded again when you next use them.', 'Ollama models'),
    ],
    downloads: [
      scanItem(`${h}/Downloads/dataset.tar.gz`, 'downloads', 2_200_000_000, 'amber', 'Large archive in Downloads, untouched for months.'),
    ],
    node_modules: [
      scanItem(`${h}/Projects/site/node_modules`, 'node_modules', 480_000_000, 'amber', 'Packages of a project. npm install brings them back.'),
    ],
    orphans: [
      scanItem(`${h}/.gradle`, 'orphans', 1_100_000_000, 'amber', 'Hidden tool folder, untouched for 90 days.'),
    ],
    protected: [
      scanItem(`${h}/Library/Mail`, 'protected', 3_200_000_000, 'red', 'Mail messages and attachments.', 'Mail'),
      scanItem(`${h}/Library/Messages`, 'protected', 900_000_000, 'red', 'Your iMessage history.', 'Messages'),
    ],
  };
  return SOURCES.map((s) =>
    s === 'docker'
      ? sourceResult(s, [], "Docker isn't running, so its build cache can't be measured.")
      : sourceResult(s, items[s] ?? []),
  );
}

export function scanSummaryFor(results, fullDiskAccess = true) {
  let total = 0;
  let done = 0;
  let skipped = 0;
  for (const r of results) {
    if (r.skipped == null) {
      done++;
      for (const i of r.items) if (i.tier !== 'red') total += i.size;
    } else {
      skipped++;
    }
  }
  return { total_bytes: total, sources_done: done, sources_skipped: skipped, full_disk_access: fullDiskAccess };
}

export const BUILTIN_PROTECTIONS = /* @__PURE__ */ Object.freeze([
  { key: 'Documents', name: 'Documents', note: 'Your documents.' },
  { key: 'Desktop', name: 'Desktop', note: 'Everything on your Desktop.' },
  { key: 'Pictures', name: 'Pictures', note: 'Your Photos Library lives here.' },
  { key: 'Library/Mail', name: 'Mail', note: 'Mail messages and attachments.' },
  { key: 'Library/Messages', name: 'Messages', note: 'Your iMessage history.' },
  { key: 'Library/Group Containers', name: 'App group data', note: 'Documents apps share with their extensions.' },
  { key: 'Library/Mobile Documents', name: 'iCloud Drive', note: 'The local copies of your iCloud files.' },
]);

const SYSTEM_ROOTS = [
  '/System', '/usr', '/bin', '/sbin', '/etc', '/Library', '/private/etc',
  '/private/var/db', '/private/var/root', '/var/db', '/var/root',
];

export function builtinProtected(home, settings) {
  const off = new Set(settings.unprotected);
  return [
    ...BUILTIN_PROTECTIONS.map((p) => ({
      key: p.key, name: p.name, path: `${home}/${p.key}`, note: p.note, on: !off.has(p.key), removable: true,
    })),
    {
      key: '',
      name: 'macOS itself',
      path: SYSTEM_ROOTS.join(', '),
      note: 'System files macOS needs to run. Protected by macOS itself, so no app can remove these.',
      on: true,
      removable: false,
    },
  ];
}

// A 1 x 1 PNG, standing in for icons and thumbnails.
export const TINY_PNG =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

const DAY = 86_400_000;
const NOW = Date.UTC(2026, 2, 14, 10, 30);

// One leftover of an app's, in the Library of `home`; `usedBy`: the other copies that use it too.
const leftover = (home, rel, size, usedBy = []) => ({ path: `${home}/Library/${rel}`, size, used_by: usedBy });

export function sampleApps(home = DEFAULT_HOME) {
  const slack = [
    leftover(home, 'Application Support/Slack', 300_000_000),
    leftover(home, 'Caches/com.tinyspeck.slackmacgap', 100_000_000),
    leftover(home, 'Caches/Slack', 9_000_000),
    leftover(home, 'LaunchAgents/com.tinyspeck.slackmacgap.helper.plist', 4_000),
    leftover(home, 'Logs/Slack', 1_996_000),
    leftover(home, 'Preferences/com.tinyspeck.slackmacgap.plist', 4_000_000),
  ];
  const zoom = [
    leftover(home, 'Caches/us.zoom.xos', 50_000_000),
    leftover(home, 'Preferences/us.zoom.xos.plist', 1_000_000),
    leftover(home, 'Saved Application State/us.zoom.xos.savedState', 10_000_000),
  ];
  const figma = [
    leftover(home, 'Application Support/Figma', 1_100_000_000),
    leftover(home, 'Caches/com.figma.Desktop', 90_000_000),
    leftover(home, 'Logs/Figma', 6_000_000),
    leftover(home, 'Preferences/com.figma.Desktop.plist', 4_000_000),
  ];
  return [
    { path: '/Applications/Slack.app', name: 'Slack', bundle_id: 'com.tinyspeck.slackmacgap', size: 512_000_000, leftover_bytes: 415_000_000, last_used_ms: NOW - 2 * DAY, leftover_count: 6, linked_to: '', leftovers: slack },
    { path: '/Applications/Zoom.app', name: 'Zoom', bundle_id: 'us.zoom.xos', size: 289_000_000, leftover_bytes: 61_000_000, last_used_ms: NOW - 40 * DAY, leftover_count: 3, linked_to: '', leftovers: zoom },
    { path: `${home}/Applications/Figma.app`, name: 'Figma', bundle_id: 'com.figma.Desktop', size: 402_000_000, leftover_bytes: 1_200_000_000, last_used_ms: null, leftover_count: 4, linked_to: '', leftovers: figma },
  ];
}

// The file as the finder saw it ("device:inode:length:modified"): one inode per path unless told.
const inode = (path) => [...path].reduce((h, c) => (h * 31 + c.codePointAt(0)) % 2_147_483_647, 7);
const seen = (path, size, ms) => `16777220:${inode(path)}:${size}:${Math.floor(ms / 1000)}.${String((ms % 1000) * 1e6).padStart(9, '0')}`;

// `onDisk`: the room it takes, less than `size` for a sparse file shown at its length.
export function dupFile(path, size, modifiedMs, keep, id = seen(path, size, modifiedMs), onDisk = size) {
  return { path, name: shownPath(path.split('/').pop() ?? ''), size, modified_ms: modifiedMs, keep, id, on_disk: onDisk };
}

export function sampleDupReport(home = DEFAULT_HOME) {
  const size = 24_000_000;
  return {
    groups: [
      {
        files: [
          dupFile(`${home}/Documents/Report final.pdf`, size, NOW - DAY, true),
          dupFile(`${home}/Downloads/Report final.pdf`, size, NOW - 3 * DAY, false),
        ],
        wasted: size,
        shared: false,
      },
    ],
    large: [dupFile(`${home}/Movies/Holiday.mov`, 3_400_000_000, NOW - 90 * DAY, true)],
    wasted_total: size,
  };
}

// A process as a listing names it: its id, when it started and its program.
export const listed = (pid, executable) => ({ pid, start_time: 1_734_000_000_000 + pid, executable, quittable: true });

// One process group of system_health, with the keys in the native side's order.
function procInfo({ pid, name, cpu_pct, mem_bytes, command, bundle, count, start_time, executable, quittable, members }) {
  return { pid, name, cpu_pct, mem_bytes, command, bundle, count, start_time, executable, quittable, members };
}

// Safari with its helpers: its Quit reaches the main process.
function safariGroup() {
  const main = '/Applications/Safari.app/Contents/MacOS/Safari';
  const member = (pid, path, cpu) => procInfo({
    ...listed(pid, path), name: 'Safari', cpu_pct: cpu, mem_bytes: 241_666_666, command: path.split('/').pop(),
    bundle: '/Applications/Safari.app', count: 1, members: [],
  });
  return procInfo({
    ...listed(611, main), name: 'Safari', cpu_pct: 12.5, mem_bytes: 1_450_000_000, command: 'Safari',
    bundle: '/Applications/Safari.app', count: 6,
    members: [
      member(611, main, 7.5),
      ...[612, 613, 614, 615, 616].map((pid) => member(pid, '/Applications/Safari.app/Contents/XPCServices/WebContent.xpc/Contents/MacOS/WebContent', 1)),
    ],
  });
}

export function systemHealth() {
  return {
    pressure: 'normal',
    mem_used_pct: 62,
    cpu_pct: 14,
    disk_total: 494_384_795_648,
    disk_free: 121_634_000_000,
    battery_pct: 81,
    battery_charging: false,
    battery_cycles: 214,
    battery_health_pct: 93,
    swap_used: 1_070_000_000,
    load_avg: 2.4,
    net_rx_bytes: 9_812_000_000,
    net_tx_bytes: 1_204_000_000,
    processes: [
      safariGroup(),
      procInfo({
        ...listed(402, '/System/Library/PrivateFrameworks/SkyLight.framework/Resources/WindowServer'),
        name: 'WindowServer', cpu_pct: 8.1, mem_bytes: 520_000_000, command: 'WindowServer', bundle: '', count: 1,
        quittable: false, members: [],
      }),
      procInfo({
        pid: 388, name: 'zsh', cpu_pct: 0.6, mem_bytes: 9_000_000, command: 'zsh', bundle: '', count: 2,
        start_time: 0, executable: '', quittable: false,
        members: [
          procInfo({ ...listed(388, '/bin/zsh'), name: 'zsh', cpu_pct: 0.4, mem_bytes: 4_500_000, command: 'zsh', bundle: '', count: 1, members: [] }),
          procInfo({ ...listed(904, '/bin/zsh'), name: 'zsh', cpu_pct: 0.2, mem_bytes: 4_500_000, command: 'zsh', bundle: '', count: 1, members: [] }),
        ],
      }),
    ],
    mem_total: 17_179_869_184,
    mem_used: 10_651_518_894,
    mem_inactive: 3_100_000_000,
    mem_cached: 2_400_000_000,
    mem_leader: safariGroup(),
    cpu_cores: 10,
  };
}

// One history line as the native side writes it; `trash_name` is the name a
// moved item has in the Trash (TRASH lines only).
export function logEntry(ts_ms, op, name, path, bytes, detail = '', trash_name = '') {
  return { ts_ms, op, name, path, bytes, detail, trash_name };
}

export function defaultHistory(home = DEFAULT_HOME) {
  const t = NOW - 2 * DAY;
  return [
    logEntry(t, 'FREE', 'Google', `${home}/Library/Caches/Google`, 845_000_000),
    logEntry(t, 'TRASH', 'dataset.tar.gz', `${home}/Downloads/dataset.tar.gz`, 2_200_000_000, '', 'dataset.tar.gz'),
    logEntry(t, 'SKIP', 'Messages', `${home}/Library/Messages`, 900_000_000, 'Protected. Quvel never touches this'),
    logEntry(t, 'DONE', '', '', 3_045_000_000, '845000000 freed · 2200000000 to Trash · 1 skipped'),
  ];
}

// Each answer is given the arguments and the fake. `ok` answers nothing; the clean jobs
// answer the id of the job they started.
const ok = () => null;
const newJob = (_, f) => f.newJob();

// The cleaning engine's: scans, cleans, the history, apps, settings and protections, the Trash.
function scanAndCleanAnswers() {
  return {
    start_scan: ok,
    start_clean: newJob,
    has_full_disk_access: (_, f) => f.fullDiskAccess,
    open_fda_settings: ok,
    read_history: (_, f) => defaultHistory(f.home),
    start_app_scan: ok,
    uninstall_apps: newJob,
    uninstall_items: newJob,
    app_leftovers: ({ appPath }, f) => {
      const name = (appPath.split('/').pop() ?? '').replace(/\.[^.]*$/, '');
      return [
        { path: `${f.home}/Library/Application Support/${name}`, size: 310_000_000, used_by: [] },
        { path: `${f.home}/Library/Caches/${name}`, size: 105_000_000, used_by: [] },
      ];
    },
    get_settings: (_, f) => f.settings,
    set_settings: ({ settings }, f) => {
      const d = defaultSettings();
      f.settings = {
        clean_method: settings.clean_method ?? d.clean_method,
        auto_empty_days: settings.auto_empty_days ?? d.auto_empty_days,
        whitelist: settings.whitelist ?? d.whitelist,
        updates_auto: settings.updates_auto ?? d.updates_auto,
        unprotected: settings.unprotected ?? d.unprotected,
      };
      return null;
    },
    set_protection: ({ key, on }, f) => {
      if (!BUILTIN_PROTECTIONS.some((p) => p.key === key)) throw `${key} is not one of the built-in protections`;
      const unprotected = f.settings.unprotected.filter((k) => k !== key);
      if (!on) unprotected.push(key);
      f.settings = { ...f.settings, unprotected };
      return null;
    },
    builtin_protected: (_, f) => builtinProtected(f.home, f.settings),
    explain_path: () => ({
      what: 'A folder of your own files.',
      if_removed: 'What is inside goes to the Trash, and you can take it back out until you empty it.',
      safety: 'caution',
    }),
    list_trash: (_, f) => [
      scanItem(`${f.home}/.Trash/old-project.zip`, 'trash', 230_000_000, 'green', TRASH_REASON),
      scanItem(`${f.home}/.Trash/Screen Recording.mov`, 'trash', 88_000_000, 'green', TRASH_REASON),
    ],
    open_trash: ok,
    plan_admin_delete: () => ({ targets: [], names: [], risks: [] }),
    delete_trash_items_as_admin: ({ paths }) => {
      if (paths.length === 0) throw 'Nothing to remove.';
      return paths.length;
    },
  };
}

// The system monitor's: disk, memory and health figures, and what acts on them.
function monitorAnswers() {
  return {
    disk_stats: () => ({ total_bytes: 494_384_795_648, free_bytes: 121_634_000_000 }),
    swap_info: () => ({ used_bytes: 1_073_741_824, total_bytes: 2_147_483_648 }),
    home_dir: (_, f) => f.home,
    mem_stats: () => ({
      pressure: 'normal',
      mem_used_pct: 62,
      cpu_pct: 14,
      top_apps: [
        { pid: 611, name: 'Safari', mem_bytes: 1_450_000_000, bundle: '/Applications/Safari.app', ...listed(611, '/Applications/Safari.app/Contents/MacOS/Safari') },
        { pid: 733, name: 'Slack', mem_bytes: 690_000_000, bundle: '/Applications/Slack.app', ...listed(733, '/Applications/Slack.app/Contents/MacOS/Slack') },
      ],
    }),
    quit_app: ({ pid, executable }) => {
      if (pid <= 1 || executable === '') throw 'That is not a process Quvel will signal.';
      return null;
    },
    purge_memory: () => 734_003_200,
    device_info: () => ({ model: 'MacBook Pro', macos: '14.5', app_version: '1.0.7', chip: 'Apple M2 Pro', memory: '16 GB', serial: 'C02ZK0AAMD6T' }),
    system_health: () => systemHealth(),
    open_activity_monitor: ok,
  };
}

// The storage tools': the space map, duplicates, the breakdown, system assets, icons, screenshots, Downloads.
function storageToolAnswers() {
  return {
    list_space: ({ path }) => {
      const base = path.endsWith('/') ? path.slice(0, -1) : path;
      return {
        path,
        entries: [
          { path: `${base}/Library`, name: 'Library', size: 0, is_dir: true, sizing: true, locked: false, lock: '', info: '', linked_to: '' },
          { path: `${base}/Movies`, name: 'Movies', size: 0, is_dir: true, sizing: true, locked: false, lock: '', info: '', linked_to: '' },
          { path: `${base}/notes.txt`, name: 'notes.txt', size: 8_192, is_dir: false, sizing: false, locked: false, lock: '', info: '', linked_to: '' },
        ],
      };
    },
    space_roots: (_, f) => [
      { path: f.home, name: 'Home' },
      { path: '/', name: 'Macintosh HD' },
    ],
    start_duplicates_scan: ok,
    system_assets: () => [
      { id: 'com_apple_MobileAsset_MacSoftwareUpdate', name: 'macOS updates', bytes: 2_800_000_000, action: 'Install or dismiss the pending update in System Settings.' },
      { id: 'com_apple_MobileAsset_Font7', name: 'Downloadable fonts', bytes: 640_000_000, action: 'macOS removes these itself when space runs low.' },
    ],
    start_breakdown: ok,
    app_icon: () => TINY_PNG,
    list_screenshots: (_, f) => [
      { path: `${f.home}/Desktop/Screenshot 2026-03-14 at 10.02.11.png`, name: 'Screenshot 2026-03-14 at 10.02.11.png', size: 2_400_000, taken_ms: NOW - 3_600_000, folder: 'Desktop' },
      { path: `${f.home}/Desktop/Screenshot 2026-02-02 at 09.15.40.png`, name: 'Screenshot 2026-02-02 at 09.15.40.png', size: 1_100_000, taken_ms: NOW - 40 * DAY, folder: 'Desktop' },
    ],
    screenshot_thumb: () => TINY_PNG,
    reveal_screenshot: ok,
    open_screenshot_folder: ok,
    screenshot_folder: (_, f) => ({ path: `${f.home}/Desktop`, exists: true }),
    scan_downloads_all: (_, f) => [
      docFile(`${f.home}/Downloads/dataset.tar.gz`, 2_200_000_000, NOW - 120 * DAY),
      docFile(`${f.home}/Downloads/Docker.dmg`, 610_000_000, NOW - 30 * DAY),
      // Unpacked from an old archive: its name is Latin-1, not UTF-8.
      docFile(`${f.home}/Downloads/Rapport d%E9cembre.pdf`, 3_100_000, NOW - 400 * DAY),
    ],
    scan_unsupported_apps: () => [
      docFile('/Applications/OldTool.app', 140_000_000, NOW - 300 * DAY, 'Intel-only (x86_64), runs under Rosetta'),
    ],
  };
}

// The application shell's and the self-update's.
function shellAndUpdateAnswers() {
  return {
    quick_clean: newJob,
    hide_panel: ok,
    show_main: ok,
    open_page: ({ name }) => {
      if (!['support', 'privacy', 'download', 'feedback'].includes(name)) throw `${name} is not a page Quvel knows about`;
      return null;
    },
    check_update: () => ({ current: '1.0.7', latest: '1.0.7', newer: false, url: 'https://quvel.example.com/download', notes: '', can_install: false }),
    install_update: () => '1.0.8',
    quit_for_update: ok,
  };
}

// Default answers for the 47 commands.
export function defaultAnswers() {
  return { ...scanAndCleanAnswers(), ...monitorAnswers(), ...storageToolAnswers(), ...shellAndUpdateAnswers() };
}

// ---- Documents, Space map and Screenshots ----

const lastName = (path) => shownPath(path.split('/').filter(Boolean).pop() ?? '');

// One entry of a list_space answer; a folder is still to be measured. A locked one holds
// protected data unless `lock` says why else; a link to a folder names where it leads.
export function spaceEntry(path, { size = 0, is_dir = false, locked = false, lock = locked ? 'protected' : '', info = '', linked_to = '' } = {}) {
  return { path, name: lastName(path), size: is_dir ? 0 : size, is_dir, sizing: is_dir, locked, lock, info, linked_to };
}

export function docFile(path, size, lastUsedMs, note = '', onDisk = size) {
  return { path, name: lastName(path), size, last_used_ms: lastUsedMs, note, on_disk: onDisk };
}

export function shotRecord(path, size, takenMs) {
  const parts = path.split('/').filter(Boolean);
  return { path, name: shownPath(parts[parts.length - 1] ?? ''), size, taken_ms: takenMs, folder: shownPath(parts[parts.length - 2] ?? 'Home') };
}

// ---- A hostile home ----

// Names that would be markup or break a selector if they were ever spliced into HTML; every
// screen must show them as plain text.
export const HOSTILE_NAMES = /* @__PURE__ */ Object.freeze(['<img src=x onerror=alert(1)>.zip', 'a"b].png']);

// What the cleaning engine says of a Trash item only Finder (or an administrator) can remove.
export const BY_ROOT =
  'Owned by root, not you. Its installer needed an administrator, so removing it does too. Quvel deliberately never runs as an administrator. Open the Trash in Finder and empty it there: Finder will ask for your password.';

// The sample scan with a hostile name in Downloads and in the Trash, more AI models (two in a
// hub folder) and an entry of ~/.cache that holds a model folder: amber inside a green group.
export function hostileSources(home = DEFAULT_HOME) {
  const [markup, quotes] = HOSTILE_NAMES;
  const more = {
    downloads: (items) => [items[0], scanItem(`${home}/Downloads/${markup}`, 'downloads', 1_400_000_000, 'amber', 'Large archive in Downloads, untouched for months.')],
    ai_models: (items) => [
      ...items,
      scanItem(`${home}/.cache/huggingface/hub`, 'ai_models', 2_600_000_000, 'amber', 'Hugging Face models. Downloaded again when a project needs them.', 'Hugging Face hub'),
      scanItem(`${home}/.cache/torch/hub`, 'ai_models', 700_000_000, 'amber', 'Pretrained weights PyTorch downloaded. Fetched again when needed.', 'PyTorch hub cache'),
    ],
    dev_caches: (items) => [...items, scanItem(`${home}/.cache/torch`, 'dev_caches', 900_000_000, 'amber', 'Re-downloads packages on demand.')],
    trash: (items) => [...items, scanItem(`${home}/.Trash/${quotes}`, 'trash', 4_200_000, 'green', TRASH_REASON)],
  };
  return sampleSourceResults(home).map((r) => (more[r.source] ? { ...r, items: more[r.source](r.items) } : r));
}

// A Trash of 46 items: the two hostile names and an export the Trash renamed, which Quvel
// moved there (hostileHistory), and 43 exports of the user's own.
export function hostileTrash(home = DEFAULT_HOME) {
  const [markup, quotes] = HOSTILE_NAMES;
  const item = (name, size) => scanItem(`${home}/.Trash/${name}`, 'trash', size, 'green', TRASH_REASON);
  return [
    item(markup, 2_300_000_000),
    item(quotes, 1_050_000_000),
    ...Array.from({ length: 43 }, (_, i) => item(`Old export ${i + 1}.mov`, (43 - i) * 9_000_000)),
    item('Old export 2 2.mov', 378_000_000),
  ];
}

// The history of that home: two cleans of days ago (a name that is not UTF-8, as the history
// keeps it, with its bad byte replaced; moves to the Trash, one renamed there), a removal as
// an administrator and an automatic emptying.
export function hostileHistory(home = DEFAULT_HOME, now = Date.now()) {
  const [markup, quotes] = HOSTILE_NAMES;
  const ago = (days) => now - days * DAY;
  return [
    logEntry(ago(9), 'FREE', 'Google', `${home}/Library/Caches/Google`, 845_000_000),
    logEntry(ago(9), 'DONE', '', '', 845_000_000, '845000000 freed · 0 to Trash · 0 skipped'),
    logEntry(ago(3), 'FREE', 'DerivedData', `${home}/Library/Developer/Xcode/DerivedData`, 4_100_000_000),
    logEntry(ago(3), 'FREE', 'Slack', 'appcache://Slack', 320_000_000),
    logEntry(ago(3), 'FREE', 'caf\uFFFD', `${home}/Library/Caches/caf\uFFFD`, 12_000_000),
    logEntry(ago(3), 'TRASH', markup, `${home}/Downloads/${markup}`, 2_300_000_000, '', markup),
    logEntry(ago(3), 'TRASH', quotes, `${home}/Pictures/${quotes}`, 1_050_000_000, '', quotes),
    logEntry(ago(3), 'TRASH', 'Old export 2.mov', `${home}/Movies/Old export 2.mov`, 378_000_000, '', 'Old export 2 2.mov'),
    logEntry(ago(3), 'FREE', 'draft.pages', `${home}/Documents/draft.pages`, 40_000_000, 'deleted permanently'),
    logEntry(ago(3), 'SKIP', 'Messages', `${home}/Library/Messages`, 900_000_000),
    logEntry(ago(3), 'DONE', '', '', 8_188_000_000, '4460000000 freed · 3728000000 to Trash · 1 skipped'),
    logEntry(ago(2), 'ADMIN-DELETE', 'Old Driver.kext', `${home}/.Trash/Old Driver.kext`, 0, 'removed with an administrator password'),
    logEntry(now - 3_600_000, 'FREE', 'old-project.zip', `${home}/.Trash/old-project.zip`, 230_000_000, 'auto-empty after 7 days'),
  ];
}

// Its apps: the sample's, their ages counted back from `now` so the badges read as on a real
// Mac, and one under a hostile name that has no leftovers.
export function hostileApps(home = DEFAULT_HOME, now = Date.now()) {
  const ages = { Slack: 2 * DAY, Zoom: 40 * DAY };
  const [markup] = HOSTILE_NAMES;
  return [
    ...sampleApps(home).map((a) => ({ ...a, last_used_ms: a.name in ages ? now - ages[a.name] : a.last_used_ms })),
    { path: `/Applications/${markup}.app`, name: markup, bundle_id: '', size: 84_000_000, leftover_bytes: 0, last_used_ms: now - 400 * DAY, leftover_count: 0, linked_to: '', leftovers: [] },
  ];
}

// Its Downloads, with a fresh disk image that takes nothing on disk yet, and the duplicate
// search's report: one file in three copies, one of them under a hostile name, and a large film.
export function hostileDownloads(home = DEFAULT_HOME, now = Date.now()) {
  return [
    docFile(`${home}/Downloads/Ubuntu.img`, 4_000_000_000, now - 2 * DAY, '', 0),
    docFile(`${home}/Downloads/${HOSTILE_NAMES[0]}`, 1_400_000_000, now - 40 * DAY),
    docFile(`${home}/Downloads/holiday.JPG`, 8_400_000, now - 12 * DAY),
    docFile(`${home}/Downloads/Makefile`, 12_000, 0),
  ];
}

export function hostileDupReport(home = DEFAULT_HOME, now = Date.now()) {
  const copy = (path, days, keep) => dupFile(path, 24_000_000, now - days * DAY, keep);
  return {
    groups: [
      {
        files: [
          copy(`${home}/Documents/Report final.pdf`, 1, true),
          copy(`${home}/Downloads/Report final.pdf`, 3, false),
          copy(`${home}/Desktop/${HOSTILE_NAMES[0]}`, 5, false),
        ],
        wasted: 48_000_000,
      },
    ],
    large: [dupFile(`${home}/Movies/Holiday.mov`, 3_400_000_000, now - 90 * DAY, true)],
    wasted_total: 48_000_000,
  };
}

// Its space map: the home's listing, with a hostile name, a folder the user protects and a
// folder of more files and folders than the lists show (names an underscore must not
// lose), the start-up disk's, and the sizes measured of the home's folders.
export function hostileListings(home = DEFAULT_HOME) {
  const dir = (path, info = '', locked = false) => spaceEntry(path, { is_dir: true, locked, info });
  const scans = [
    ...Array.from({ length: 40 }, (_, i) => spaceEntry(`${home}/scans/scan_${String(i).padStart(5, '0')}.txt`, { size: (40 - i) * 1_200_000 })),
    ...Array.from({ length: 15 }, (_, i) => ({ ...dir(`${home}/scans/batch_${String(i).padStart(2, '0')}`), sizing: false, size: (15 - i) * 9_000_000 })),
  ];
  const entries = {
    [home]: [
      spaceEntry(`${home}/${HOSTILE_NAMES[1]}`, { size: 4_800_000_000 }),
      spaceEntry(`${home}/Movie export.mov`, { size: 2_100_000_000 }),
      spaceEntry(`${home}/.zsh_history`, { size: 180_000 }),
      dir(`${home}/.cache`),
      dir(`${home}/Applications`, 'Apps you installed for your account only.'),
      dir(`${home}/Desktop`, 'Your Desktop. Quvel only removes what you pick here yourself.'),
      dir(`${home}/Documents`, 'Your documents. Quvel only removes what you pick here yourself.'),
      dir(`${home}/Downloads`, 'Files you downloaded. Quvel lists the large ones it finds.'),
      dir(`${home}/Library`, 'Settings, caches and data of your apps.'),
      dir(`${home}/Movies`, 'Your videos.'),
      dir(`${home}/Music`, 'Your music library.'),
      dir(`${home}/Work`, 'A folder you protect.', true),
      dir(`${home}/scans`),
    ],
    [`${home}/scans`]: scans,
    '/': [dir('/Applications'), dir('/Library', '', true), dir('/System', '', true), dir('/Users'), dir('/Volumes')],
  };
  return Object.fromEntries(Object.entries(entries).map(([path, list]) => [path, { path, entries: list }]));
}

export function hostileSpaceSizes(home = DEFAULT_HOME) {
  return {
    [`${home}/Library`]: 38_000_000_000,
    [`${home}/Movies`]: 12_500_000_000,
    [`${home}/Documents`]: 9_100_000_000,
    [`${home}/Downloads`]: 6_300_000_000,
    [`${home}/.cache`]: 5_200_000_000,
    [`${home}/Music`]: 2_700_000_000,
    [`${home}/Desktop`]: 880_000_000,
    [`${home}/Work`]: 640_000_000,
    [`${home}/scans`]: 183_000_000,
    [`${home}/Applications`]: 1_300_000_000,
  };
}

// Its screenshots, one under a hostile name.
export function hostileScreenshots(home = DEFAULT_HOME, now = Date.now()) {
  return [
    shotRecord(`${home}/Desktop/Screenshot 2026-03-14 at 10.02.11.png`, 2_400_000, now - 3_600_000),
    shotRecord(`${home}/Desktop/Screenshot 2026-03-12 at 16.40.02.png`, 1_900_000, now - 2 * DAY),
    shotRecord(`${home}/Downloads/Screen Shot ${HOSTILE_NAMES[0]}.png`, 3_100_000, now - 9 * DAY),
    shotRecord(`${home}/Desktop/Screenshot 2026-02-02 at 09.15.40.png`, 1_100_000, now - 40 * DAY),
    shotRecord(`${home}/Pictures/Screenshot 2025-12-24 at 18.00.00.png`, 800_000, now - 80 * DAY),
  ];
}

// A Mac with much in use, as the overview, System Data and About see it: three local
// snapshots, large swap, a newer version published with hostile notes and a hostile name
// among the assets macOS keeps. Options for the fake bridge.
export function hostileMac(home = DEFAULT_HOME) {
  const [markup] = HOSTILE_NAMES;
  const snapshots = ['2026-03-12-101500', '2026-03-13-101500', '2026-03-14-101500'].map((n) =>
    scanItem(`snapshot://com.apple.TimeMachine.${n}.local`, 'snapshots', 0, 'amber', 'Local Time Machine snapshot.'),
  );
  return {
    sources: sampleSourceResults(home).map((r) => (r.source === 'snapshots' ? { ...r, items: snapshots } : r)),
    answers: {
      swap_info: { used_bytes: 3_650_000_000, total_bytes: 4_294_967_296 },
      check_update: {
        current: '1.0.7', latest: '1.0.8', newer: true, can_install: true,
        url: 'https://phish.example/', notes: `<img src=x onerror=alert(1)> ${markup}`,
      },
      system_assets: [
        { id: 'com_apple_MobileAsset_UAF_FM_GenerativeModels', name: 'Apple Intelligence models', bytes: 7_340_000_000, action: 'The on-device models behind Writing Tools and Image Playground. Turning Apple Intelligence off in System Settings removes them.' },
        { id: 'com_apple_MobileAsset_MacSoftwareUpdate', name: 'Downloaded macOS update', bytes: 3_120_000_000, action: 'A macOS update already downloaded and waiting. Installing it frees this space; macOS also clears it on its own.' },
        { id: `com_apple_MobileAsset_${markup}`, name: markup, bytes: 420_000_000, action: 'Part of macOS. Quvel cannot remove it and neither can any other app.' },
        { id: 'com_apple_MobileAsset_SpotlightResources', name: 'Spotlight resources', bytes: 61_000_000, action: 'What Spotlight needs to search and suggest. Managed by macOS.' },
      ],
    },
  };
}
