// The toolbar over the grid: select all or clear, the selected count, and
// the three ways to remove screenshots, each behind the window's
// confirmation.
import Icon from '../../components/Icon.jsx';
import { SelectedCount } from '../../components/SelectionFooter.jsx';
import { filled, row, secondaryButton, toolButton } from '../../styles.js';
import { totalSize } from '../common.js';
import ShotTick from './ShotTick.jsx';

// The toolbar's and the preview's buttons carry an icon before their label.
export const iconButton = { ...toolButton, ...row(6) };

export const outlinedRed = (on) => ({
  ...iconButton,
  background: 'transparent',
  border: on ? '1px solid var(--red-soft)' : '1px solid var(--sep)',
  color: on ? 'var(--red-text)' : 'var(--text-3)',
  cursor: on ? 'pointer' : 'default',
});

export default function Toolbar({ list, ticked, state, onSelect, onTrashAll, onTrashSelected, onDeleteSelected }) {
  const any = ticked.length > 0;
  return (
    <div style={{ ...row(12), flexWrap: 'wrap', marginTop: 22, paddingTop: 16, borderTop: '1px solid var(--sep)' }}>
      <button
        type="button"
        onClick={onSelect}
        style={{ ...iconButton, border: 'none', background: 'transparent', color: 'var(--text-1)', padding: '6px 4px', gap: 9 }}
      >
        <ShotTick state={state} size={19} />
        {state === 'off' ? 'Select all' : 'Clear selection'}
      </button>
      <SelectedCount count={ticked.length} bytes={totalSize(ticked)} showBytes={any} data-testid="shots-selected" />
      {/* One group, so that on a narrow column the buttons wrap together and stay at the end. */}
      <div style={{ ...row(10), flexWrap: 'wrap', justifyContent: 'flex-end', marginInlineStart: 'auto' }}>
        <button type="button" onClick={onTrashAll} style={{ ...secondaryButton, padding: '8px 14px', fontSize: 13 }}>
          {`Trash all ${list.length}`}
        </button>
        <button type="button" disabled={!any} onClick={onDeleteSelected} style={outlinedRed(any)}>
          Delete permanently
        </button>
        <button type="button" disabled={!any} onClick={onTrashSelected} style={{ ...iconButton, ...filled(any, 'var(--red)') }}>
          <Icon name="trash" size={15} />
          Trash selected
        </button>
      </div>
    </div>
  );
}
