// Small pieces the screens share.
import { tildePath } from '../format.js';
import { shownPath } from '../wirePath.js';

export { plural, totalSize } from '../removals.js';

// An app or a folder entry that is a link, and where it leads, as the user reads it.
export const isLink = (entry) => typeof entry.linked_to === 'string' && entry.linked_to !== '';
export const linkTarget = (entry) => shownPath(tildePath(entry.linked_to));

// A copy of the set with `key` taken out if it was in, put in if it was not.
export function toggledIn(set, key) {
  const next = new Set(set);
  if (next.has(key)) next.delete(key);
  else next.add(key);
  return next;
}

// A centred column in the page area, for the flow screens.
export const centredPage = {
  minHeight: '100%',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  padding: '40px 44px',
};

export const centredColumn = (maxWidth) => ({
  width: '100%',
  maxWidth,
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  textAlign: 'center',
  animation: 'vl-fade 0.3s ease-out',
});

export const ellipsis = {
  overflow: 'hidden',
  textOverflow: 'ellipsis',
  whiteSpace: 'nowrap',
  minWidth: 0,
};

// A locked row's reason is the clean's refusal, which names the place it is about (where
// another disk is mounted, which folder is protected): shown whole, on as many lines as it
// needs.
export const wholeReason = Object.freeze({ lineHeight: 1.45, overflowWrap: 'anywhere', minWidth: 0 });

// A dot with an optional halo of a soft colour.
export const dot = (size, color, halo) => ({
  width: size,
  height: size,
  borderRadius: '50%',
  background: color,
  flexShrink: 0,
  boxShadow: halo ? `0 0 0 4px ${halo}` : undefined,
});

const folderOf = (path) => {
  const cut = path.lastIndexOf('/');
  return path.startsWith('/') && cut > 0 ? path.slice(0, cut) : path.startsWith('/') ? '/' : path;
};

// Each row's accessible name: its name, and where it lies when another row of
// the list has the same name, so two copies of one file are told apart.
export function rowLabels(rows) {
  const counts = new Map();
  for (const r of rows) counts.set(r.name, (counts.get(r.name) ?? 0) + 1);
  return (row) => (counts.get(row.name) > 1 ? `${row.name} in ${tildePath(folderOf(row.path))}` : row.name);
}
