// What the uninstaller says about an app and its leftovers, and the order it
// lists apps in.
import { formatBytes, tildePath } from '../../format.js';
import { shownPath } from '../../wirePath.js';
import { isLink, linkTarget, totalSize } from '../common.js';

export const LEFTOVER_KINDS = Object.freeze([
  { part: '/Library/Group Containers/', label: 'Shared app data', word: 'shared app data', note: 'Data this app shares with its extensions and helpers. May include your documents.', checkFirst: true },
  { part: '/Library/Containers/', label: 'Sandbox container', word: 'sandbox containers', note: 'Everything a sandboxed app keeps: settings, documents and its database, together.', checkFirst: true },
  { part: '/Library/Application Support/', label: 'App data', word: 'app data', note: 'Where the app stores your accounts, libraries and documents. Check before removing.', checkFirst: true },
  { part: '/Library/Saved Application State/', label: 'Window state', word: 'window state', note: 'Which windows were open and where. Rebuilt the next time you open the app.', checkFirst: false },
  { part: '/Library/Preferences/', label: 'Settings', word: 'preferences', note: 'Your preferences for this app. Removing it resets the app to its defaults.', checkFirst: false },
  { part: '/Library/HTTPStorages/', label: 'Cookies & web storage', word: 'web storage', note: 'Cookies and site data. Removing it signs you out of anything the app kept logged in.', checkFirst: false },
  { part: '/Library/WebKit/', label: 'Web content cache', word: 'web caches', note: "Pages and images the app's built-in browser cached. Re-downloaded as needed.", checkFirst: false },
  { part: '/Library/Caches/', label: 'Cache', word: 'caches', note: 'Temporary files the app rebuilds by itself. Nothing here is yours.', checkFirst: false },
  { part: '/Library/Logs/', label: 'Logs', word: 'logs', note: 'Diagnostic text the app wrote about itself. Safe to remove.', checkFirst: false },
  { part: '/Library/LaunchAgents/', label: 'Starts at login', word: 'launch agents', note: 'Tells macOS to run this app in the background when you log in.', checkFirst: false },
  { part: '/Library/LaunchDaemons/', label: 'Background service', word: 'background services', note: "Runs this app's helper as a system service, before anyone logs in.", checkFirst: false },
  { part: '/Library/PrivilegedHelperTools/', label: 'Helper tool', word: 'helper tools', note: 'A component installed with an administrator password so the app could do more.', checkFirst: false },
  { part: '/Library/Cookies/', label: 'Cookies', word: 'cookies', note: 'Sites this app stayed signed in to. Removing it signs you out.', checkFirst: false },
  { part: '/Library/Internet Plug-Ins/', label: 'Plug-in', word: 'plug-ins', note: 'A plug-in this app added to other apps.', checkFirst: false },
  { part: '/Library/Services/', label: 'Services menu item', word: 'services', note: 'An entry this app added to the macOS Services menu.', checkFirst: false },
  { part: '/Library/QuickLook/', label: 'Quick Look plug-in', word: 'Quick Look plug-ins', note: "Lets Finder preview this app's file types with the space bar.", checkFirst: false },
]);

const APPLICATION = Object.freeze({ label: 'Application', word: 'apps', note: 'The app itself.', checkFirst: false });
const PREFERENCES_FILE = Object.freeze({
  label: 'Settings',
  word: 'preferences',
  note: 'A preferences file for this app. Removing it resets the app to its defaults.',
  checkFirst: false,
});
export const OTHER_LEFTOVER = Object.freeze({
  label: 'App file',
  word: 'other files',
  note: 'A file this app left behind. Quvel could not identify what it holds.',
  checkFirst: true,
});

export function leftoverKind(path) {
  const row = LEFTOVER_KINDS.find((k) => path.includes(k.part));
  if (row) return row;
  if (path.endsWith('.app')) return APPLICATION;
  if (path.endsWith('.plist')) return PREFERENCES_FILE;
  return OTHER_LEFTOVER;
}

export const AVATAR_COLOURS = Object.freeze(['#147efb', '#f7b500', '#2496ed', '#ff6c37', '#611f69', '#a259ff', '#2d8cff', '#34c759']);

export function avatarColour(name) {
  let value = 0;
  for (const ch of name) value = (value * 31 + ch.charCodeAt(0)) % 997;
  return AVATAR_COLOURS[value % 8];
}

const DAY_MS = 86_400_000;

// How long ago an app was last used, and the whole months that makes.
export function lastUsedAge(lastUsedMs, now = Date.now()) {
  if (!lastUsedMs) return { label: 'No record', months: 999 };
  const days = Math.trunc((now - lastUsedMs) / DAY_MS);
  if (days <= 0) return { label: 'Today', months: 0 };
  if (days < 30) return { label: `${days}d ago`, months: 0 };
  const months = Math.trunc(days / 30);
  if (months < 12) return { label: `${months}m ago`, months };
  return { label: `${Math.trunc(months / 12)}y ago`, months };
}

export const SORTS = Object.freeze([
  { id: 'date', label: 'Last used' },
  { id: 'size', label: 'Size' },
  { id: 'name', label: 'Name' },
]);

export const appTotal = (app) => app.size + app.leftover_bytes;

// An entry that is only a link to an app elsewhere: uninstalling it would move nothing.
export { isLink };

// A leftover another installed copy of the app still uses: it stays while that copy does.
export const isShared = (leftover) => Array.isArray(leftover.used_by) && leftover.used_by.length > 0;

// Why a shared leftover stays.
export const sharedNote = (leftover) => `Kept: another copy at ${shownPath(tildePath(leftover.used_by[0]))} still uses it.`;

const sharedOf = (app) => (app.leftovers ?? []).filter(isShared);

// What uninstalling these apps together moves: each app with the leftovers it alone has,
// and each leftover copies share once, when every copy that uses it goes too.
export function appsTotal(apps) {
  const going = new Set(apps.map((a) => a.path));
  const shared = new Map();
  for (const app of apps) {
    for (const l of sharedOf(app)) {
      if (l.used_by.every((user) => going.has(user))) shared.set(l.path, l.size);
    }
  }
  let total = apps.reduce((sum, a) => sum + appTotal(a), 0);
  for (const size of shared.values()) total += size;
  return total;
}

// The kinds of what goes with the app, in the order of LEFTOVER_KINDS.
const KIND_WORDS = [
  ...new Set([...LEFTOVER_KINDS.map((k) => k.word), APPLICATION.word, PREFERENCES_FILE.word, OTHER_LEFTOVER.word]),
];
function kindWords(leftovers) {
  const words = new Set(leftovers.map((l) => leftoverKind(l.path).word));
  return KIND_WORDS.filter((w) => words.has(w));
}

// The line under an app's name: what goes with it, or why nothing does.
export function leftoverLine(app) {
  if (isLink(app)) return `Only a link to the app at ${linkTarget(app)}, which stays there`;
  const shared = totalSize(sharedOf(app));
  const kept = shared > 0 ? ` · ${formatBytes(shared)} kept for another copy` : '';
  if (app.leftover_count === 0) return shared > 0 ? `No leftovers of its own${kept}` : 'No leftovers, just the app itself';
  const own = (app.leftovers ?? []).filter((l) => !isShared(l));
  const words = kindWords(own);
  return `+ ${formatBytes(app.leftover_bytes)} leftovers${words.length > 0 ? ` · ${words.join(', ')}` : ''}${kept}`;
}

// What the details of a link say in place of its leftovers.
export const linkNote = (app) =>
  `Nothing gets removed: this is only a link to the app at ${linkTarget(app)}, which keeps its leftovers there.`;

const BY = {
  size: (a, b) => appTotal(b) - appTotal(a),
  name: (a, b) => a.name.localeCompare(b.name),
  date: (a, b, now) =>
    lastUsedAge(b.last_used_ms, now).months - lastUsedAge(a.last_used_ms, now).months ||
    (a.last_used_ms ?? 0) - (b.last_used_ms ?? 0),
};

// The apps the search keeps, in the chosen order; the sort is stable, so apps
// that compare equal keep the order they arrived in.
export function shownApps(apps, search, sortId, now = Date.now()) {
  const needle = search.trim().toLowerCase();
  const kept = needle ? apps.filter((a) => a.name.toLowerCase().includes(needle)) : apps.slice();
  const compare = BY[sortId] ?? BY.date;
  return kept.sort((a, b) => compare(a, b, now));
}
