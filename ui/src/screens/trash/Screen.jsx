// What is in the Trash now, with permanent deletion behind the window
// shell's confirmation, and the automatic-emptying delay.
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { hasPutBack } from '../../platform.js';
import { screenSubtitle, screenTitle } from '../../styles.js';
import AutoEmptyCard from './AutoEmptyCard.jsx';
import ItemList from './ItemList.jsx';
import ListingNote from './ListingNote.jsx';
import { isLocked, record, removable } from './model.js';
import SummaryRow from './SummaryRow.jsx';
import { useTrash } from './useTrash.js';

const REST = " Items Quvel moved sit alongside things you deleted yourself. Deleting is permanent, and it always asks first, whether it's one item or everything.";

// "Recoverable" is said only of what is there to recover: not before the first listing, not
// of an empty Trash, and not of the items Quvel will never remove (`locked`), whose rows say why.
function Subtitle({ measured, items }) {
  const locked = items.filter(isLocked).length;
  let first = null;
  if (measured && items.length === 0) first = 'The Trash is empty.';
  else if (measured) {
    const what = locked === 0 ? 'Everything here is' : `Everything here but the ${locked === 1 ? 'item' : `${locked} items`} marked never removed is`;
    first = hasPutBack() ? (
      <>
        {`${what} still recoverable. Put anything back with Finder's own `}
        {'"Put Back."'}
      </>
    ) : (
      `${what} still recoverable: move anything back out of the Trash folder with your file manager.`
    );
  }
  return (
    <p style={{ ...screenSubtitle, maxWidth: 580 }} data-testid="trash-subtitle">
      {first}
      {locked > 0 ? ` Quvel never removes ${locked === 1 ? 'it, and its row says' : 'them, and each row says'} why.` : ''}
      {first === null ? REST.trimStart() : REST}
    </p>
  );
}

export default function TrashScreen({ store, onDeleteItems }) {
  const trash = useTrash(store);
  const { items, delay } = trash;
  return (
    <ScreenFrame>
      <div style={{ maxWidth: 760 }}>
        <h1 style={screenTitle}>Trash</h1>
        <Subtitle measured={trash.measured} items={items} />
        <SummaryRow
          items={removable(items)}
          locked={items.length - removable(items).length}
          measured={trash.measured}
          onEmpty={() => onDeleteItems(removable(items).map(record))}
        />
        {trash.listing && trash.measured ? <ListingNote /> : null}
        {trash.skippedReason ? (
          <p style={{ fontSize: 13, color: 'var(--amber-text)', marginTop: 14 }} data-testid="trash-skipped">
            {`Skipped: ${trash.skippedReason}`}
          </p>
        ) : null}
        {items.length > 0 ? <ItemList items={items} selection={trash.selection} moved={trash.moved} onDeleteItems={onDeleteItems} /> : null}
        {delay.settings ? <AutoEmptyCard settings={delay.settings} refusal={delay.refusal} onChange={delay.choose} /> : null}
      </div>
    </ScreenFrame>
  );
}
