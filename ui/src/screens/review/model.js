// The review's rules: its groups and the rows each shows before "Show all",
// the looks of the three tiers, and what each group says of its items.
import { formatBytes } from '../../format.js';
import { CATEGORIES } from '../../store/categories.js';
import { totalSize } from '../common.js';

export const ROWS_PER_GROUP = 60;

export const PROTECTED_EXAMPLES = Object.freeze([
  { name: 'Photos Library', note: 'Irreplaceable. Excluded from every scan.' },
  { name: 'iCloud Drive (local copies)', note: 'Your actual files, kept on-device. Never touched.' },
  { name: 'Mail attachments', note: 'May be the only copy of an attachment.' },
]);

export const LOCK_HINT = 'Protected. Quvel never selects this';

// The shown groups: each category's items across its sources, largest first
// (equal sizes in source order), so that the rows beyond the 60th are the
// smallest; categories without items are left out.
export function reviewGroups(sources) {
  const groups = [];
  for (const category of CATEGORIES) {
    const items = [];
    for (const source of category.sources) items.push(...(sources.get(source)?.items ?? []));
    items.sort((a, b) => b.size - a.size);
    if (items.length > 0) groups.push({ category, items });
  }
  return groups;
}

// A row whose own tier is not its group's says so, so that an amber item in a
// green group is not taken for a green one the user unticked.
export const TIER_LOOK = Object.freeze({
  green: { color: 'var(--green)', label: 'Rebuilds on its own', tag: 'Auto-selected', tone: 'green' },
  amber: { color: 'var(--amber)', label: 'Your call, not selected for you', tag: 'Your call', tone: 'amber' },
  red: { color: 'var(--red)', label: 'Protected, never selected', tag: 'Locked', tone: 'red' },
});

export const tierLook = (tier) => TIER_LOOK[tier] ?? TIER_LOOK.amber;

// The line under a group's shown rows: how many more, and how many of them
// the selection includes.
export function moreLine(rest, selected) {
  const which = selected === rest.length ? 'all included' : `${selected === 0 ? 'none' : selected} selected`;
  return `+ ${rest.length} more, ${which} · ${formatBytes(totalSize(rest))}`;
}

// What the group does with its items: installers are the user's own
// downloads (they go to the Trash, nothing rebuilds them), and a group that
// holds rows of another tier does not select all of them.
export function groupNote(category, items = []) {
  if (category.id === 'trash') return 'Emptying always asks first.';
  if (category.tier === 'amber') return 'Safe, but worth a glance before removing.';
  const mixed = items.some((i) => i.tier !== 'green');
  if (category.id === 'installers') {
    return mixed ? 'Green ones selected, to the Trash. The rest are your call.' : 'Your downloads. Selected, and they go to the Trash.';
  }
  return mixed ? 'Green ones rebuild and are selected. The rest are your call.' : 'Rebuild automatically. Auto-selected.';
}
