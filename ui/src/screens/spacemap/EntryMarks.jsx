// What the space map's rows show beside an entry's name: its tick (a lock
// where it cannot be ticked), the HIDDEN badge of a name Finder hides, the
// chip saying why it is locked, and the row past a list's cap.
import MoreRow from '../../components/MoreRow.jsx';
import Tick from '../../components/Tick.jsx';
import { formatBytes } from '../../format.js';
import { chip } from '../../styles.js';

export function EntryTick({ entry, ticked, title }) {
  let state = ticked ? 'on' : 'off';
  if (entry.locked) state = 'locked';
  return <Tick state={state} size={20} radius={6} check={16} stroke={2.6} title={title} aria-hidden={undefined} />;
}

export const hiddenBadge = (
  <span
    title="Finder hides names that start with a dot. Press ⌘⇧. in Finder to see it."
    style={{
      fontSize: 9.5,
      fontWeight: 700,
      letterSpacing: '0.04em',
      padding: '1px 5px',
      borderRadius: 5,
      border: '1px solid var(--sep-strong)',
      color: 'var(--text-3)',
      flexShrink: 0,
    }}
  >
    HIDDEN
  </span>
);

export function LockedChip({ lock }) {
  return (
    <span data-testid="locked-chip" style={chip('red')}>
      {lock.chip}
    </span>
  );
}

// The rows past a list's cap: how many, how large, and a way to see them.
export const moreRow = (hidden, onShow) => (
  <MoreRow
    data-testid="space-more"
    text={`and ${hidden.length} more · ${formatBytes(hidden.reduce((sum, e) => sum + e.size, 0))}`}
    onShow={onShow}
  />
);
