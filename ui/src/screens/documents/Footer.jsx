// The Documents screen's foot bar: select all, the selected count, and the
// two ways to remove the ticked files, each behind the window's confirmation.
import SelectionFooter, { SelectedCount } from '../../components/SelectionFooter.jsx';
import { filled, toolButton } from '../../styles.js';
import { roomOf } from './model.js';

const footButton = { ...toolButton, padding: '9px 18px', borderRadius: 10, fontSize: 13.5 };
const outlined = { ...footButton, border: '1px solid var(--sep-strong)', background: 'transparent' };
const off = { color: 'var(--text-3)', cursor: 'default' };

export default function Footer({ rows, ticked, allTicked, onSelectAll, onTrash, onDelete }) {
  const any = ticked.length > 0;
  return (
    <SelectionFooter style={{ marginTop: 18, gap: 14, flexWrap: 'wrap' }}>
      <button type="button" disabled={rows === null || rows.length === 0} onClick={onSelectAll} style={{ ...outlined, color: 'var(--text-1)' }}>
        {allTicked ? 'Deselect all' : 'Select all'}
      </button>
      <SelectedCount count={ticked.length} bytes={roomOf(ticked)} data-testid="documents-selected" />
      <span style={{ flex: 1 }} />
      <button type="button" disabled={!any} onClick={onDelete} style={{ ...outlined, color: 'var(--red-text)', ...(any ? null : off) }}>
        Delete Permanently
      </button>
      <button type="button" disabled={!any} onClick={onTrash} style={{ ...footButton, ...filled(any) }}>
        Move to Trash
      </button>
    </SelectionFooter>
  );
}
