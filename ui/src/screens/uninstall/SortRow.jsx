// The uninstaller's orders, a fresh measurement and select all.
import { choiceButton, row, type } from '../../styles.js';
import { SORTS } from './model.js';

export default function SortRow({ sort, onSort, onRefresh, allTicked, onSelect }) {
  return (
    <div style={{ ...row(8), marginTop: 20, maxWidth: 840, flexWrap: 'wrap' }}>
      <span style={{ ...type.label, fontWeight: 600, marginRight: 2 }}>Sort</span>
      {SORTS.map((o) => (
        <button key={o.id} type="button" aria-pressed={o.id === sort} onClick={() => onSort(o.id)} style={choiceButton(o.id === sort)}>
          {o.label}
        </button>
      ))}
      <span style={{ flex: 1 }} />
      <button type="button" title="Re-scan installed apps" onClick={onRefresh} style={choiceButton(false)}>
        ↻ Refresh
      </button>
      <button type="button" onClick={onSelect} style={choiceButton(false)}>
        {allTicked ? 'Deselect all' : 'Select all'}
      </button>
    </div>
  );
}
