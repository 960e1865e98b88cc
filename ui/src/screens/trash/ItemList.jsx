// The Trash's items: "Select all", the selected count and their deletion over
// the list, each row with its tick, who put it there and its own delete (or,
// for an item Quvel never removes, why), and the rows past the first 40
// behind "Show all".
import { useState } from 'react';
import Icon from '../../components/Icon.jsx';
import IconTile from '../../components/IconTile.jsx';
import MoreRow from '../../components/MoreRow.jsx';
import { SelectedCount } from '../../components/SelectionFooter.jsx';
import Tick, { CheckBox } from '../../components/Tick.jsx';
import { formatBytes } from '../../format.js';
import { card, centred, filled, grow, listRow, row, toolButton, type } from '../../styles.js';
import { dot, ellipsis, totalSize } from '../common.js';
import { TRASH_ROWS, isLocked, record, removable } from './model.js';

const listButton = { ...toolButton, padding: '7px 14px' };

const deleteButton = {
  ...centred,
  width: 28,
  height: 28,
  borderRadius: 7,
  border: '1px solid var(--sep)',
  background: 'transparent',
  color: 'var(--red)',
  cursor: 'pointer',
  flexShrink: 0,
};

// A locked row can be neither ticked nor deleted; it says why the clean would refuse it.
function TrashRow({ item, first, selected, moved, onToggle, onDelete }) {
  const locked = isLocked(item);
  return (
    <div data-testid="trash-row" style={listRow(first, '10px 16px')}>
      <button
        type="button"
        role="checkbox"
        aria-checked={selected}
        aria-disabled={locked || undefined}
        aria-label={item.name}
        onClick={locked ? undefined : onToggle}
        style={{ background: 'none', border: 'none', padding: 0, cursor: locked ? 'not-allowed' : 'pointer', display: 'flex' }}
      >
        {locked ? <Tick state="locked" size={18} radius={5} /> : <CheckBox checked={selected} size={18} radius={5} />}
      </button>
      <IconTile
        name="duplicates"
        size={34}
        radius={9}
        iconSize={17}
        background={moved ? 'var(--green-soft)' : 'var(--bg-card-2)'}
        color={moved ? 'var(--green)' : 'var(--text-2)'}
      />
      <div style={grow}>
        <div style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</div>
        <div style={{ ...row(6), marginTop: 3, fontSize: 12, color: 'var(--text-3)' }}>
          <span style={dot(6, moved ? 'var(--green)' : 'var(--text-3)')} />
          {moved ? 'Moved by Quvel' : 'You deleted'}
          {locked ? <span style={{ color: 'var(--red-text)', fontWeight: 600 }}>{' · Never removed'}</span> : null}
        </div>
        {locked ? (
          <div data-testid="trash-row-reason" style={{ fontSize: 12, color: 'var(--red-text)', marginTop: 2, ...ellipsis }} title={item.reason}>
            {item.reason}
          </div>
        ) : null}
      </div>
      <div style={{ ...type.secondary, fontWeight: 600, flexShrink: 0 }}>{formatBytes(item.size)}</div>
      {locked ? (
        <span style={{ width: 28, flexShrink: 0 }} />
      ) : (
        <button
          type="button"
          title={`Delete ${item.name} permanently`}
          aria-label={`Delete ${item.name} permanently`}
          onClick={onDelete}
          style={deleteButton}
        >
          <Icon name="trash" size={15} />
        </button>
      )}
    </div>
  );
}

// The rows past the first 40: how many, how large, how many of them are selected.
function TrashMore({ hidden, selected, onShow }) {
  return (
    <MoreRow
      data-testid="trash-more"
      text={`and ${hidden.length} more · ${formatBytes(totalSize(hidden))}${selected > 0 ? ` · ${selected} of them selected` : ''}`}
      onShow={onShow}
    />
  );
}

export default function ItemList({ items, selection, moved, onDeleteItems }) {
  const [showAll, setShowAll] = useState(false);
  const offered = removable(items);
  const selected = offered.filter((i) => selection.has(i.path));
  const everything = offered.length > 0 && selected.length === offered.length;
  const any = selected.length > 0;
  const shown = showAll ? items : items.slice(0, TRASH_ROWS);
  const hidden = items.slice(shown.length);
  return (
    <>
      <div style={{ ...row(12), marginTop: 22 }}>
        <button
          type="button"
          onClick={() => selection.set(everything ? [] : offered.map((i) => i.path))}
          style={{ ...listButton, border: '1px solid var(--sep-strong)', background: 'transparent', color: 'var(--text-1)' }}
        >
          {everything ? 'Deselect all' : 'Select all'}
        </button>
        <SelectedCount count={selected.length} bytes={totalSize(selected)} style={{ flex: 1 }} data-testid="trash-selected" />
        <button
          type="button"
          disabled={!any}
          onClick={() => onDeleteItems(selected.map(record))}
          style={{ ...listButton, ...filled(any, 'var(--red)') }}
        >
          {any ? `Delete ${selected.length} selected` : 'Delete selected'}
        </button>
      </div>
      <div style={{ ...card, marginTop: 12, overflow: 'hidden' }}>
        {shown.map((item, i) => (
          <TrashRow
            key={`${i}:${item.path}`}
            item={item}
            first={i === 0}
            selected={!isLocked(item) && selection.has(item.path)}
            moved={moved.has(item.name)}
            onToggle={() => selection.toggle(item.path)}
            onDelete={() => onDeleteItems([record(item)])}
          />
        ))}
        {hidden.length > 0 ? (
          <TrashMore hidden={hidden} selected={removable(hidden).filter((i) => selection.has(i.path)).length} onShow={() => setShowAll(true)} />
        ) : null}
      </div>
    </>
  );
}
