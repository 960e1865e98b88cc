// The Trash's items: "Select all", the selected count and their deletion over
// the list, each row with its tick, who put it there and its own delete (or,
// for an item Quvel never removes, why), and the rows past the first 40 behind
// "Show all", drawn a few hundred a frame under a line that says how far the
// listing is.
import { memo, useCallback, useEffect, useRef, useState } from 'react';
import Icon from '../../components/Icon.jsx';
import IconTile from '../../components/IconTile.jsx';
import MoreRow from '../../components/MoreRow.jsx';
import { SelectedCount } from '../../components/SelectionFooter.jsx';
import Tick, { CheckBox } from '../../components/Tick.jsx';
import { formatBytes, plainReason } from '../../format.js';
import { card, centred, filled, grow, listRow, row, toolButton, type } from '../../styles.js';
import { dot, ellipsis, totalSize, wholeReason } from '../common.js';
import { ADMIN_NEEDED, ROWS_PER_FRAME, TRASH_ROWS, isLocked, listingLine, needsAdmin, record, removable } from './model.js';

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

// Drawn again only when its own item, tick or mark changes. A locked row can be neither
// ticked nor deleted; it says why the clean would refuse it. A row holding another user's
// files says up front that only an administrator can empty it.
const TrashRow = memo(function TrashRow({ item, first, selected, moved, onToggle, onDelete }) {
  const locked = isLocked(item);
  return (
    // Off screen, a row is neither laid out nor painted: thousands draw as fast as a screenful.
    <div data-testid="trash-row" className="vl-offscreen" style={listRow(first, '10px 16px')}>
      <button
        type="button"
        role="checkbox"
        aria-checked={selected}
        aria-disabled={locked || undefined}
        aria-label={item.name}
        onClick={locked ? undefined : () => onToggle(item.path)}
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
          {needsAdmin(item) ? (
            <span data-testid="trash-row-admin" style={{ color: 'var(--amber-text)', fontWeight: 600 }}>{` · ${ADMIN_NEEDED}`}</span>
          ) : null}
        </div>
        {locked ? (
          <div data-testid="trash-row-reason" style={{ fontSize: 12, color: 'var(--red-text)', marginTop: 2, ...wholeReason }}>
            {plainReason(item.reason)}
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
          onClick={() => onDelete(item)}
          style={deleteButton}
        >
          <Icon name="trash" size={15} />
        </button>
      )}
    </div>
  );
});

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

// How many rows are drawn: the first 40, or, once all are asked for, a few hundred more at
// once and as many again each frame until every row is.
function useRowsDrawn(count) {
  const [drawn, setDrawn] = useState(TRASH_ROWS);
  // Only "Show all" draws past the first rows.
  const all = drawn > TRASH_ROWS;
  useEffect(() => {
    if (!all || drawn >= count) return undefined;
    const frame = requestAnimationFrame(() => setDrawn((n) => n + ROWS_PER_FRAME));
    return () => cancelAnimationFrame(frame);
  }, [all, drawn, count]);
  const showAll = () => setDrawn((n) => n + ROWS_PER_FRAME);
  return { all, drawn: Math.min(drawn, count), showAll };
}

// The rows' own callbacks stay the same from render to render, so a row is drawn again only
// when what it shows changes.
function useRowActions(selection, onDeleteItems) {
  const latest = useRef({ selection, onDeleteItems });
  latest.current = { selection, onDeleteItems };
  const toggle = useCallback((path) => latest.current.selection.toggle(path), []);
  const remove = useCallback((item) => latest.current.onDeleteItems([record(item)]), []);
  return { toggle, remove };
}

// Over the rows, where it is seen while they are drawn.
function Listing({ drawn, count }) {
  return (
    <div role="status" data-testid="trash-drawing" style={{ padding: '11px 16px', borderBottom: '1px solid var(--sep)', ...type.label }}>
      {listingLine(drawn, count)}
    </div>
  );
}

export default function ItemList({ items, selection, moved, onDeleteItems }) {
  const { all, drawn, showAll } = useRowsDrawn(items.length);
  const { toggle, remove } = useRowActions(selection, onDeleteItems);
  const offered = removable(items);
  const selected = offered.filter((i) => selection.has(i.path));
  const everything = offered.length > 0 && selected.length === offered.length;
  const any = selected.length > 0;
  const shown = items.slice(0, drawn);
  const hidden = all ? [] : items.slice(drawn);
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
        {all && drawn < items.length ? <Listing drawn={drawn} count={items.length} /> : null}
        {shown.map((item, i) => (
          <TrashRow
            key={`${i}:${item.path}`}
            item={item}
            first={i === 0}
            selected={!isLocked(item) && selection.has(item.path)}
            moved={moved.has(item.name)}
            onToggle={toggle}
            onDelete={remove}
          />
        ))}
        {hidden.length > 0 ? (
          <TrashMore hidden={hidden} selected={removable(hidden).filter((i) => selection.has(i.path)).length} onShow={showAll} />
        ) : null}
      </div>
    </>
  );
}
