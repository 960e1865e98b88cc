// What is in the Trash now, with permanent deletion behind the window
// shell's confirmation, and the automatic-emptying delay.
import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import AutoEmptyPicker from '../components/AutoEmptyPicker.jsx';
import CheckBox from '../components/CheckBox.jsx';
import Icon from '../components/Icon.jsx';
import { formatBytes } from '../format.js';
import { card, screenSubtitle, screenTitle } from '../styles.js';
import { dot, ellipsis, ignore, pageFrame, plural, sizeOf, totalSize, useAlive } from './common.js';

export const TRASH_ROWS = 40;

const NOT_LISTED = Symbol('not listed');

// What a deletion is handed: the fields the clean reads.
const record = (item) => ({ path: item.path, name: item.name, size: sizeOf(item) });

const smallButton = {
  padding: '7px 14px',
  borderRadius: 9,
  fontSize: 13,
  fontWeight: 600,
  cursor: 'pointer',
};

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
      <div
        style={{
          width: 34,
          height: 34,
          borderRadius: 9,
          flexShrink: 0,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          background: moved ? 'var(--green-soft)' : 'var(--bg-card-2)',
          color: moved ? 'var(--green)' : 'var(--text-2)',
        }}
      >
        <Icon name="duplicates" size={17} />
      </div>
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

export default function TrashScreen({ store, onDeleteItems }) {
  const { s } = store;
  const alive = useAlive();
  const [items, setItems] = useState([]);
  const [settings, setSettings] = useState(null);
  const [moved, setMoved] = useState(() => new Set());
  const [selection, setSelection] = useState(() => new Map());

  // Listed at first display and again whenever a clean or uninstall ends;
  // only the answer to the latest listing counts.
  const listedFor = useRef(NOT_LISTED);
  const listing = useRef(0);
  useEffect(() => {
    if (listedFor.current === s.cleanSummary) return;
    listedFor.current = s.cleanSummary;
    const mine = ++listing.current;
    api.listTrash().then((list) => {
      if (!alive.current || mine !== listing.current || !Array.isArray(list)) return;
      setItems(list);
      const paths = new Set(list.map((i) => i.path));
      setSelection((prev) => new Map([...prev].filter(([path]) => paths.has(path))));
    }, ignore);
  }, [s.cleanSummary, alive]);

  const asked = useRef(false);
  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    api.getSettings().then((answer) => {
      if (alive.current && answer && typeof answer === 'object') setSettings(answer);
    }, ignore);
    api.readHistory().then((entries) => {
      if (!alive.current || !Array.isArray(entries)) return;
      setMoved(new Set(entries.filter((e) => e.op === 'TRASH').map((e) => e.name)));
    }, ignore);
  }, [alive]);

  const total = totalSize(items);
  const selected = items.filter((i) => selection.get(i.path) === true);
  const selectedTotal = totalSize(selected);
  const everything = items.length > 0 && selected.length === items.length;
  const skippedReason = s.sources.get('trash')?.skipped;

  const toggle = (path) =>
    setSelection((prev) => {
      const next = new Map(prev);
      if (next.get(path)) next.delete(path);
      else next.set(path, true);
      return next;
    });

  const selectAll = () => setSelection(everything ? new Map() : new Map(items.map((i) => [i.path, true])));

  const chooseDelay = (days) => {
    if (!settings) return;
    const next = { ...settings, auto_empty_days: days };
    setSettings(next);
    api.setSettings(next).catch(ignore);
  };

  return (
    <div style={pageFrame}>
      <div style={{ maxWidth: 760 }}>
        <h1 style={screenTitle}>Trash</h1>
        <p style={{ ...screenSubtitle, maxWidth: 580 }}>
          {"Everything here is still recoverable. Put anything back with Finder's own "}
          {'"Put Back."'}
          {
            " Items Quvel moved sit alongside things you deleted yourself. Deleting is permanent, and it always asks first, whether it's one item or everything."
          }
        </p>

        <div style={{ display: 'flex', alignItems: 'center', gap: 16, marginTop: 22, flexWrap: 'wrap' }}>
          <div style={{ ...card, flex: 1, minWidth: 300, display: 'flex', alignItems: 'center', gap: 16, padding: '16px 18px' }}>
            <div
              style={{
                width: 46,
                height: 46,
                borderRadius: 12,
                background: 'var(--green-soft)',
                color: 'var(--green)',
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                flexShrink: 0,
              }}
            >
              <Icon name="history" size={22} />
            </div>
            <div style={{ minWidth: 0 }}>
              <div style={{ fontSize: 12.5, color: 'var(--text-3)', fontWeight: 500 }}>In Trash · recoverable</div>
              <div style={{ fontSize: 28, fontWeight: 700, letterSpacing: '-0.02em' }} data-testid="trash-total">
                {formatBytes(total)}
              </div>
              <div style={{ fontSize: 12.5, color: 'var(--text-2)' }} data-testid="trash-count">
                {`${items.length} item${plural(items.length)}. One folder can hold many gigabytes; sizes listed below`}
              </div>
            </div>
          </div>
          <button
            type="button"
            disabled={total === 0}
            onClick={() => onDeleteItems(items.map(record))}
            style={{
              ...smallButton,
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

        {typeof skippedReason === 'string' && skippedReason !== '' ? (
          <p style={{ fontSize: 13, color: 'var(--amber-text)', marginTop: 14 }} data-testid="trash-skipped">
            {`Skipped: ${skippedReason}`}
          </p>
        ) : null}

        {items.length > 0 ? (
          <>
            <div style={{ display: 'flex', alignItems: 'center', gap: 12, marginTop: 22 }}>
              <button
                type="button"
                onClick={selectAll}
                style={{ ...smallButton, border: '1px solid var(--sep-strong)', background: 'transparent', color: 'var(--text-1)' }}
              >
                {everything ? 'Deselect all' : 'Select all'}
              </button>
              <span style={{ fontSize: 13, color: 'var(--text-2)', flex: 1 }} data-testid="trash-selected">
                {`${selected.length} selected`}
                {selectedTotal > 0 ? ` · ${formatBytes(selectedTotal)}` : ''}
              </span>
              <button
                type="button"
                disabled={selected.length === 0}
                onClick={() => onDeleteItems(selected.map(record))}
                style={{
                  ...smallButton,
                  border: 'none',
                  background: selected.length > 0 ? 'var(--red)' : 'var(--track)',
                  color: selected.length > 0 ? '#fff' : 'var(--text-3)',
                  cursor: selected.length > 0 ? 'pointer' : 'default',
                }}
              >
                Delete selected
              </button>
            </div>
            <div style={{ ...card, marginTop: 12, overflow: 'hidden' }}>
              {items.slice(0, TRASH_ROWS).map((item, i) => (
                <TrashRow
                  key={`${i}:${item.path}`}
                  item={item}
                  first={i === 0}
                  selected={selection.get(item.path) === true}
                  moved={moved.has(item.name)}
                  onToggle={() => toggle(item.path)}
                  onDelete={() => onDeleteItems([record(item)])}
                />
              ))}
            </div>
          </>
        ) : null}

        {settings ? (
          <div style={{ ...card, marginTop: 22, padding: '18px 18px 20px' }} data-testid="auto-empty">
            <div style={{ fontSize: 15, fontWeight: 600 }}>Auto-empty Trash</div>
            <p style={{ fontSize: 13, color: 'var(--text-2)', marginTop: 6, marginBottom: 14, lineHeight: 1.5 }}>
              Off by default. Turning this on makes reclaimed space permanent automatically after the chosen wait, and it
              cannot be undone afterward. Same setting as Settings → Trash &amp; Safety.
            </p>
            <AutoEmptyPicker value={settings.auto_empty_days} onChange={chooseDelay} />
          </div>
        ) : null}
      </div>
    </div>
  );
}
