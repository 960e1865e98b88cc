// What is in the Trash now, with permanent deletion behind the window
// shell's confirmation, and the automatic-emptying delay.
import { useEffect, useState } from 'react';
import { api } from '../api.js';
import AutoEmptyPicker from '../components/AutoEmptyPicker.jsx';
import { CheckBox } from '../components/Tick.jsx';
import Icon from '../components/Icon.jsx';
import IconTile from '../components/IconTile.jsx';
import MoreRow from '../components/MoreRow.jsx';
import { SelectedCount } from '../components/SelectionFooter.jsx';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { useMounted } from '../components/useMounted.js';
import { formatBytes } from '../format.js';
import { hasPutBack } from '../platform.js';
import { useStoredSettings } from '../store/useStore.js';
import { card, filled, screenSubtitle, screenTitle, toolButton } from '../styles.js';
import { dot, ellipsis, pageFrame, plural, sizeOf, totalSize } from './common.js';

export const TRASH_ROWS = 40;

// What a deletion is handed: the fields the clean reads.
const record = (item) => ({ path: item.path, name: item.name, size: sizeOf(item) });

const lastComponent = (path) => String(path ?? '').split('/').filter(Boolean).pop() ?? '';

// The names Quvel's moves have in the Trash: the name each TRASH line says the
// Trash gave it (another when the Trash already held one of that name), else,
// on lines from before that was kept, the last component of the path it moved.
// The display name a TRASH line carries ("webapp · node_modules", "Whisper
// models") is neither.
export function movedNames(entries) {
  return new Set(
    entries
      .filter((e) => e.op === 'TRASH')
      .map((e) => (typeof e.trash_name === 'string' && e.trash_name !== '' ? e.trash_name : lastComponent(e.path))),
  );
}

const listButton = { ...toolButton, padding: '7px 14px' };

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

// The total and the "Empty Trash" button; "Measuring…" until the first listing.
function SummaryRow({ items, measured, onEmpty }) {
  const total = totalSize(items);
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 16, marginTop: 22, flexWrap: 'wrap' }}>
      <div style={{ ...card, flex: 1, minWidth: 300, display: 'flex', alignItems: 'center', gap: 16, padding: '16px 18px' }}>
        <IconTile name="history" size={46} radius={12} iconSize={22} color="var(--green)" background="var(--green-soft)" />
        <div style={{ minWidth: 0 }}>
          <div style={{ fontSize: 12.5, color: 'var(--text-3)', fontWeight: 500 }}>In Trash · recoverable</div>
          <div style={{ fontSize: 28, fontWeight: 700, letterSpacing: '-0.02em' }} data-testid="trash-total">
            {measured ? formatBytes(total) : 'Measuring…'}
          </div>
          <div style={{ fontSize: 12.5, color: 'var(--text-2)' }} data-testid="trash-count">
            {measured
              ? `${items.length} item${plural(items.length)}${items.length > 0 ? '. One folder can hold many gigabytes; sizes listed below' : ''}`
              : 'Quvel is measuring every item in the Trash'}
          </div>
        </div>
      </div>
      <button
        type="button"
        disabled={total === 0}
        onClick={onEmpty}
        style={{
          ...listButton,
          padding: '12px 20px',
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          border: '1px solid var(--red)',
          background: 'var(--red-soft)',
          color: 'var(--red-text)',
          opacity: total === 0 ? 0.5 : 1,
          cursor: total === 0 ? 'default' : 'pointer',
        }}
      >
        <Icon name="trash" size={16} />
        Empty Trash
      </button>
    </div>
  );
}

function TrashRow({ item, first, selected, moved, onToggle, onDelete }) {
  return (
    <div
      data-testid="trash-row"
      style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '10px 16px', borderTop: first ? 'none' : '1px solid var(--sep)' }}
    >
      <button
        type="button"
        role="checkbox"
        aria-checked={selected}
        aria-label={item.name}
        onClick={onToggle}
        style={{ background: 'none', border: 'none', padding: 0, cursor: 'pointer', display: 'flex' }}
      >
        <CheckBox checked={selected} size={18} radius={5} />
      </button>
      <IconTile
        name="duplicates"
        size={34}
        radius={9}
        iconSize={17}
        background={moved ? 'var(--green-soft)' : 'var(--bg-card-2)'}
        color={moved ? 'var(--green)' : 'var(--text-2)'}
      />
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</div>
        <div style={{ display: 'flex', alignItems: 'center', gap: 6, marginTop: 3, fontSize: 12, color: 'var(--text-3)' }}>
          <span style={dot(6, moved ? 'var(--green)' : 'var(--text-3)')} />
          {moved ? 'Moved by Quvel' : 'You deleted'}
        </div>
      </div>
      <div style={{ fontSize: 13, fontWeight: 600, color: 'var(--text-2)', flexShrink: 0 }}>{formatBytes(sizeOf(item))}</div>
      <button
        type="button"
        title={`Delete ${item.name} permanently`}
        aria-label={`Delete ${item.name} permanently`}
        onClick={onDelete}
        style={{
          width: 28,
          height: 28,
          borderRadius: 7,
          border: '1px solid var(--sep)',
          background: 'transparent',
          color: 'var(--red)',
          cursor: 'pointer',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          flexShrink: 0,
        }}
      >
        <Icon name="trash" size={15} />
      </button>
    </div>
  );
}

function ItemList({ items, selection, moved, onDeleteItems }) {
  const [showAll, setShowAll] = useState(false);
  const selected = items.filter((i) => selection.has(i.path));
  const everything = items.length > 0 && selected.length === items.length;
  const any = selected.length > 0;
  const shown = showAll ? items : items.slice(0, TRASH_ROWS);
  const hidden = items.slice(shown.length);
  return (
    <>
      <div style={{ display: 'flex', alignItems: 'center', gap: 12, marginTop: 22 }}>
        <button
          type="button"
          onClick={() => selection.set(everything ? [] : items.map((i) => i.path))}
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
            selected={selection.has(item.path)}
            moved={moved.has(item.name)}
            onToggle={() => selection.toggle(item.path)}
            onDelete={() => onDeleteItems([record(item)])}
          />
        ))}
        {hidden.length > 0 ? <TrashMore hidden={hidden} selected={hidden.filter((i) => selection.has(i.path)).length} onShow={() => setShowAll(true)} /> : null}
      </div>
    </>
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

function AutoEmptyCard({ settings, refusal, onChange }) {
  return (
    <div style={{ ...card, marginTop: 22, padding: '18px 18px 20px' }} data-testid="auto-empty">
      <div style={{ fontSize: 15, fontWeight: 600 }}>Auto-empty Trash</div>
      <p style={{ fontSize: 13, color: 'var(--text-2)', marginTop: 6, marginBottom: 14, lineHeight: 1.5 }}>
        Off by default. Turning this on makes reclaimed space permanent automatically after the chosen wait, and it
        cannot be undone afterward. Same setting as Settings → Trash &amp; Safety.
      </p>
      <AutoEmptyPicker value={settings.auto_empty_days} onChange={onChange} />
      {refusal ? (
        <p role="alert" style={{ fontSize: 13, fontWeight: 600, color: 'var(--amber-text)', marginTop: 10 }}>
          {refusal}
        </p>
      ) : null}
    </div>
  );
}

// The selection, by path; only paths still listed count, so an item that left
// the Trash leaves the selection with it.
function useSelection(items) {
  const [chosen, setChosen] = useState(() => new Set());
  const listed = new Set(items.map((i) => i.path));
  return {
    has: (path) => chosen.has(path) && listed.has(path),
    set: (paths) => setChosen(new Set(paths)),
    toggle: (path) =>
      setChosen((prev) => {
        const next = new Set([...prev].filter((p) => listed.has(p)));
        if (prev.has(path) && listed.has(path)) next.delete(path);
        else next.add(path);
        return next;
      }),
  };
}

export default function TrashScreen({ store, onDeleteItems }) {
  const { s } = store;
  // Listed at first display and again whenever a clean or uninstall ends.
  const listing = useLatestAnswer(() => api.listTrash(), s.cleanEnds);
  const { settings } = useStoredSettings(store);
  const history = useLatestAnswer(() => api.readHistory());
  const [refusal, setRefusal] = useState(null);
  const alive = useMounted();

  // The sidebar's badge counts what this screen shows.
  const { trashListed } = store;
  useEffect(() => {
    if (Array.isArray(listing.value)) trashListed(listing.value);
  }, [listing.value, trashListed]);

  const items = listing.value ?? [];
  const moved = movedNames(history.value ?? []);
  const selection = useSelection(items);
  const skippedReason = s.sources.get('trash')?.skipped;

  // A delay that could not be stored is not shown as chosen: say why; the store shows what is stored.
  const chooseDelay = (days) => {
    if (!settings) return;
    setRefusal(null);
    store.saveSettings({ auto_empty_days: days }).then((sentence) => {
      if (sentence !== null && alive.current) setRefusal(sentence);
    });
  };

  return (
    <div style={pageFrame}>
      <div style={{ maxWidth: 760 }}>
        <h1 style={screenTitle}>Trash</h1>
        <Subtitle />
        <SummaryRow items={items} measured={listing.answered} onEmpty={() => onDeleteItems(items.map(record))} />
        {typeof skippedReason === 'string' && skippedReason !== '' ? (
          <p style={{ fontSize: 13, color: 'var(--amber-text)', marginTop: 14 }} data-testid="trash-skipped">
            {`Skipped: ${skippedReason}`}
          </p>
        ) : null}
        {items.length > 0 ? <ItemList items={items} selection={selection} moved={moved} onDeleteItems={onDeleteItems} /> : null}
        {settings ? <AutoEmptyCard settings={settings} refusal={refusal} onChange={chooseDelay} /> : null}
      </div>
    </div>
  );
}
