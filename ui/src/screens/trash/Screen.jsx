// What is in the Trash now, with permanent deletion behind the window
// shell's confirmation, and the automatic-emptying delay.
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { hasPutBack } from '../../platform.js';
import { screenSubtitle, screenTitle } from '../../styles.js';
import AutoEmptyCard from './AutoEmptyCard.jsx';
import ItemList from './ItemList.jsx';
import { record } from './model.js';
import SummaryRow from './SummaryRow.jsx';
import { useTrash } from './useTrash.js';

function Subtitle() {
  const first = hasPutBack() ? (
    <>
      {"Everything here is still recoverable. Put anything back with Finder's own "}
      {'"Put Back."'}
    </>
  ) : (
    'Everything here is still recoverable: move anything back out of the Trash folder with your file manager.'
  );
  return (
    <p style={{ ...screenSubtitle, maxWidth: 580 }} data-testid="trash-subtitle">
      {first}
      {
        " Items Quvel moved sit alongside things you deleted yourself. Deleting is permanent, and it always asks first, whether it's one item or everything."
      }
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
        <Subtitle />
        <SummaryRow items={items} measured={trash.measured} onEmpty={() => onDeleteItems(items.map(record))} />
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
