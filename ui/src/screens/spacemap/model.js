// The space map's rules as pure functions: the history of visited folders,
// the listing on screen with the folder sizes that arrive one by one, the
// breadcrumb, the lists' caps and colours, and why an entry is locked. They
// test without React.
import { formatLocale } from '../../appearance.js';
import { formatBytes, tildePath } from '../../format.js';
import { contains } from '../../store/paths.js';
import { shownPath } from '../../wirePath.js';
import { isLink, linkTarget, plural } from '../common.js';

export const FOLDER_ROWS = 12;
export const FILE_ROWS = 25;
export const TOP_ENTRIES = 8;
export const FLASH_MS = 1600;

// ---- visited folders ----

export const newHistory = (path) => ({ entries: [path], cursor: 0 });

// Before the home folder is known there is nowhere to have been.
export const emptyHistory = () => ({ entries: [], cursor: 0 });

export const historyCurrent = (h) => h.entries[h.cursor] ?? '';

export const canGoBack = (h) => h.cursor > 0;

export const canGoForward = (h) => h.cursor < h.entries.length - 1;

export function historyPush(h, path) {
  if (h.entries.length > 0 && historyCurrent(h) === path) return h;
  const entries = [...h.entries.slice(0, h.cursor + 1), path];
  return { entries, cursor: entries.length - 1 };
}

export const historyBack = (h) => (canGoBack(h) ? { ...h, cursor: h.cursor - 1 } : h);

export const historyForward = (h) => (canGoForward(h) ? { ...h, cursor: h.cursor + 1 } : h);

// ---- the listing and its sizes ----

export function sortSpaceEntries(entries) {
  const collator = new Intl.Collator(formatLocale());
  return [...entries].sort((a, b) => b.size - a.size || collator.compare(a.name, b.name));
}

// A listing as the screen keeps it: every entry with the fields it draws.
export function cleanListing(answer) {
  const entries = answer.entries.map(({ path, name, size, is_dir, sizing, locked, lock, info, linked_to }) => ({
    path, name, size, is_dir, sizing, locked, lock, info, linked_to,
  }));
  return { path: answer.path, entries };
}

// The sizes view: the listing on screen (or null) and the sizes that came
// before their listing, by path. Sizing threads of folders already left keep
// reporting, so sizes are kept only while a listing is on its way, and
// dropped once it has been applied.
export const emptySizes = () => ({ listing: null, early: new Map() });

// Gives entry `path` its size when it is still waiting for one; true when it was.
function sized(entries, path, size) {
  const i = entries.findIndex((e) => e.path === path && e.sizing);
  if (i < 0) return false;
  entries[i] = { ...entries[i], size, sizing: false };
  return true;
}

const settled = (entries, changed) => (changed && !entries.some((e) => e.sizing) ? sortSpaceEntries(entries) : entries);

// `space://size`; `waiting` tells whether a listing is on its way.
// A size that fits the listing on screen is kept as well while another is on
// its way, since that one may list the same folder again.
export function applySize(view, update, waiting) {
  let next = view;
  if (view.listing) {
    const entries = [...view.listing.entries];
    if (sized(entries, update.path, update.size)) {
      next = { ...view, listing: { ...view.listing, entries: settled(entries, true) } };
    }
  }
  if (!waiting) return next;
  const early = new Map(view.early);
  early.set(update.path, update.size);
  return { ...next, early };
}

// A listing answered: the sizes that came first are applied to it.
export function applyListing(view, answer) {
  const listing = cleanListing(answer);
  const entries = [...listing.entries];
  let changed = false;
  for (const [path, size] of view.early) changed = sized(entries, path, size) || changed;
  return { listing: { ...listing, entries: settled(entries, changed) }, early: new Map() };
}

// The sizes that came while a listing was on its way are of no use once it
// failed.
export const listingFailed = (view) => (view.early.size === 0 ? view : { ...view, early: new Map() });

// ---- the breadcrumb ----

const trimmed = (p) => (p.length > 1 ? p.replace(/\/+$/, '') || '/' : p);

// Two paths of one folder, a slash at the end or not.
export const sameFolder = (a, b) => Boolean(a) && Boolean(b) && trimmed(a) === trimmed(b);

// Whether `path` is `root` or lies below it, compared component by component.
export function isInside(path, root) {
  if (!path || !root) return false;
  const r = trimmed(root);
  if (r === '/') return path.startsWith('/');
  const p = trimmed(path);
  return p === r || p.startsWith(`${r}/`);
}

// Each crumb's label is display text; its path is the wire path to open.
export function spaceCrumbs(root, rootName, folder) {
  if (!folder) return [];
  if (!isInside(folder, root)) return [{ label: shownPath(folder), path: folder }];
  const base = trimmed(root) === '/' ? '' : trimmed(root);
  const parts = trimmed(folder).slice(base.length).split('/').filter(Boolean);
  return [
    { label: rootName, path: root },
    ...parts.map((part, i) => ({ label: shownPath(part), path: `${base}/${parts.slice(0, i + 1).join('/')}` })),
  ];
}

// ---- selectors ----

// CSS.escape where the page has it; the same rules otherwise.
export function cssEscape(value) {
  const text = String(value);
  if (typeof CSS !== 'undefined' && typeof CSS.escape === 'function') return CSS.escape(text);
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    const ch = text[i];
    if (c === 0) out += '\uFFFD';
    else if ((c >= 1 && c <= 0x1f) || c === 0x7f || (i === 0 && c >= 0x30 && c <= 0x39) || (i === 1 && c >= 0x30 && c <= 0x39 && text.charCodeAt(0) === 0x2d))
      out += `\\${c.toString(16)} `;
    else if (i === 0 && text.length === 1 && c === 0x2d) out += `\\${ch}`;
    else if (c >= 0x80 || c === 0x2d || c === 0x5f || (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a))
      out += ch;
    else out += `\\${ch}`;
  }
  return out;
}

// ---- the lists ----

export const SPACE_COLORS = Object.freeze([
  '#5e5ce6',
  'var(--accent)',
  '#bf5af2',
  '#ff9500',
  '#30b0c7',
  '#34c759',
  '#ff375f',
  'var(--text-3)',
]);

export const spaceColor = (i) => SPACE_COLORS[i % SPACE_COLORS.length];

export const isHidden = (name) => name.startsWith('.');

// A link to a folder, and where it leads.
export { isLink };
export const leadsTo = (entry) => `Leads to ${linkTarget(entry)}`;

// The folder rows shown and those behind "and N more": the first FOLDER_ROWS, or all. A link
// of the home folder is shown wherever it sorts (a link weighs next to nothing, so it sorts
// last): it is where the user looks for a place such as Documents.
export function foldersShown(dirs, { all = false, keepLinks = false } = {}) {
  if (all) return { shown: dirs, hidden: [] };
  const past = dirs.slice(FOLDER_ROWS);
  if (!keepLinks) return { shown: dirs.slice(0, FOLDER_ROWS), hidden: past };
  return { shown: [...dirs.slice(0, FOLDER_ROWS), ...past.filter(isLink)], hidden: past.filter((d) => !isLink(d)) };
}

// The places to start from: only those with a path.
export const placesOf = (answer = []) => answer.filter((r) => r.path !== '');

// An entry is locked for the reason a clean would refuse it (its `lock`): it holds
// data Quvel protects (Documents, Mail, ...), it is part of macOS, or another disk is
// mounted inside it; one in a folder the user protects (Settings → Protected items) says
// that instead.
const LOCKS = {
  protected: { chip: 'Protected', title: 'It holds data Quvel protects, so Quvel will not remove it' },
  macos: { chip: 'macOS, locked', title: 'macOS system file, cannot be removed' },
  disk: { chip: 'Another disk', title: 'Another disk is mounted inside it, so Quvel will not remove it' },
};

export function lockOf(entry, whitelist) {
  if (!entry.locked) return null;
  if (whitelist.some((w) => w !== '' && contains(w, entry.path))) {
    return { chip: 'Protected by you', title: 'You protect this folder in Settings, so Quvel will not remove it' };
  }
  return LOCKS[entry.lock] ?? LOCKS.protected;
}

export function statusText({ loading, total, measuring, folders }) {
  if (loading) return 'Reading…';
  const sum = `${formatBytes(total)}${measuring ? '+ · measuring, sorts when done' : ' in this folder'}`;
  return `${sum} · ${folders} folder${plural(folders)}`;
}

// What a press on an entry of the bar does: open a folder, or find a file below.
export const pickTitle = (e, withSize) =>
  `${e.is_dir ? 'Open' : 'Find'} ${e.name}${e.is_dir ? '' : ' below'}${withSize ? `, ${formatBytes(e.size)}` : ''}`;
