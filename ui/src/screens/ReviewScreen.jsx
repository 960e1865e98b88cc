// Everything the last scan found, by category, with the boxes that choose
// what the clean removes. Nothing reaches the native side until "Quvel selected".
import { useEffect, useRef, useState } from 'react';
import { CheckBox } from '../components/Tick.jsx';
import Icon from '../components/Icon.jsx';
import MoreRow from '../components/MoreRow.jsx';
import ToggleRow from '../components/ToggleRow.jsx';
import { formatBytes, tildePath } from '../format.js';
import { CATEGORIES, CATEGORY_IDS } from '../store/categories.js';
import { isCleanRunning } from '../store/clean.js';
import { card, chip, linkButton, primaryButton, screenSubtitle, screenTitle, stickyFooter } from '../styles.js';
import { shownPath } from '../wirePath.js';
import { dot, ellipsis, plural, rowLabels, sizeOf, totalSize } from './common.js';

export const ROWS_PER_GROUP = 60;

export const PROTECTED_EXAMPLES = Object.freeze([
  { name: 'Photos Library', note: 'Irreplaceable. Excluded from every scan.' },
  { name: 'iCloud Drive (local copies)', note: 'Your actual files, kept on-device. Never touched.' },
  { name: 'Mail attachments', note: 'May be the only copy of an attachment.' },
]);

const LOCK_HINT = 'Protected. Quvel never selects this';

// The shown groups: each category's items across its sources, largest first
// (equal sizes in source order), so that the rows beyond the 60th are the
// smallest; categories without items are left out.
export function reviewGroups(sources) {
  const groups = [];
  for (const category of CATEGORIES) {
    const items = [];
    for (const source of category.sources) items.push(...(sources.get(source)?.items ?? []));
    items.sort((a, b) => sizeOf(b) - sizeOf(a));
    if (items.length > 0) groups.push({ category, items });
  }
  return groups;
}

// A row whose own tier is not its group's says so, so that an amber item in a
// green group is not taken for a green one the user unticked.
const TIER_LOOK = {
  green: { color: 'var(--green)', label: 'Rebuilds on its own', tag: 'Auto-selected' },
  amber: { color: 'var(--amber)', label: 'Your call, not selected for you', tag: 'Your call' },
  red: { color: 'var(--red)', label: 'Protected, never selected', tag: 'Locked' },
};

// The line under a group's shown rows: how many more, and how many of them
// the selection includes.
export function moreLine(rest, selected) {
  const which = selected === rest.length ? 'all included' : `${selected === 0 ? 'none' : selected} selected`;
  return `+ ${rest.length} more, ${which} · ${formatBytes(totalSize(rest))}`;
}

// What the group does with its items: installers are the user's own
// downloads (they go to the Trash, nothing rebuilds them), and a group that
// holds rows of another tier does not select all of them.
export function groupNote(category, items = []) {
  if (category.id === 'trash') return 'Emptying always asks first.';
  if (category.tier === 'amber') return 'Safe, but worth a glance before removing.';
  const mixed = items.some((i) => i.tier !== 'green');
  if (category.id === 'installers') {
    return mixed ? 'Green ones selected, to the Trash. The rest are your call.' : 'Your downloads. Selected, and they go to the Trash.';
  }
  return mixed ? 'Green ones rebuild and are selected. The rest are your call.' : 'Rebuild automatically. Auto-selected.';
}

const rowStyle = (first) => ({
  display: 'flex',
  alignItems: 'center',
  gap: 12,
  padding: '11px 16px',
  borderTop: first ? 'none' : '1px solid var(--sep)',
});

const highlight = {
  border: '1px solid var(--accent)',
  boxShadow: '0 0 0 3px var(--accent-soft)',
};

function CardHeader({ color, halo, title, note }) {
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '13px 16px',
        background: 'var(--bg-card-2)',
        borderBottom: '1px solid var(--sep)',
      }}
    >
      <span style={dot(10, color, halo)} />
      <span style={{ fontSize: 15, fontWeight: 600, flex: 1, ...ellipsis }}>{title}</span>
      <span style={{ fontSize: 12.5, color: 'var(--text-3)', flexShrink: 0 }}>{note}</span>
    </div>
  );
}

function TierDot({ tier }) {
  const look = TIER_LOOK[tier] ?? TIER_LOOK.amber;
  return <span style={dot(7, look.color)} title={look.label} data-testid="row-tier" data-tier={tier} />;
}

function TierTag({ tier }) {
  const look = TIER_LOOK[tier] ?? TIER_LOOK.amber;
  const tone = tier === 'red' ? 'red' : tier === 'amber' ? 'amber' : 'green';
  return <span style={{ ...chip(tone), padding: '1px 6px' }}>{look.tag}</span>;
}

// The whole row is the box: pressing anywhere on it toggles the item.
function ItemRow({ item, label, groupTier, first, selected, onToggle }) {
  const red = item.tier === 'red';
  const size = sizeOf(item);
  const toggle = () => onToggle(item);
  return (
    <ToggleRow
      checked={selected}
      label={label}
      aria-disabled={red || undefined}
      onToggle={toggle}
      data-testid="review-row"
      style={{ ...rowStyle(first), cursor: red ? 'not-allowed' : 'pointer' }}
    >
      <span style={{ display: 'flex', opacity: red ? 0.55 : 1 }}>
        <CheckBox checked={selected} />
      </span>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 7, minWidth: 0 }}>
          <TierDot tier={item.tier} />
          <span style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</span>
          {item.tier !== groupTier ? <TierTag tier={item.tier} /> : null}
        </div>
        <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2, ...ellipsis }} title={shownPath(tildePath(item.path))}>
          {item.reason}
        </div>
      </div>
      <div style={{ fontSize: 13, fontWeight: 600, color: 'var(--text-2)', flexShrink: 0 }}>
        {size > 0 ? formatBytes(size) : '—'}
      </div>
    </ToggleRow>
  );
}

function Group({ group, store, focused, focusRef, expanded, onExpand }) {
  const { category, items } = group;
  const amber = category.tier === 'amber';
  const limit = expanded ? items.length : ROWS_PER_GROUP;
  const shown = items.slice(0, limit);
  const rest = items.slice(limit);
  const restSelected = rest.filter((i) => store.isSelected(i)).length;
  const labelOf = rowLabels(items);
  return (
    <section
      ref={focused ? focusRef : null}
      data-testid={`group-${category.id}`}
      style={{ ...card, overflow: 'hidden', marginTop: 16, ...(focused ? highlight : null) }}
    >
      <CardHeader
        color={amber ? 'var(--amber)' : 'var(--green)'}
        halo={amber ? 'var(--amber-soft)' : 'var(--green-soft)'}
        title={category.name}
        note={groupNote(category, items)}
      />
      {shown.map((item, i) => (
        <ItemRow
          key={`${i}:${item.path}`}
          item={item}
          label={labelOf(item)}
          groupTier={category.tier}
          first={i === 0}
          selected={store.isSelected(item)}
          onToggle={store.toggleReviewItem}
        />
      ))}
      {rest.length > 0 ? <MoreRow data-testid="more-line" text={moreLine(rest, restSelected)} onShow={onExpand} /> : null}
    </section>
  );
}

function LockBadge() {
  return (
    <span
      title={LOCK_HINT}
      style={{
        width: 22,
        height: 22,
        borderRadius: 6,
        background: 'var(--red-soft)',
        color: 'var(--red)',
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        flexShrink: 0,
      }}
    >
      <Icon name="lock" size={14} />
    </span>
  );
}

function ProtectedCard({ items, focused, focusRef, go }) {
  const note = items.length > 0 ? `${formatBytes(totalSize(items))} · never selected` : 'Your real data. Quvel never selects these.';
  return (
    <section
      ref={focused ? focusRef : null}
      data-testid="group-protected"
      style={{ ...card, overflow: 'hidden', marginTop: 16, ...(focused ? highlight : null) }}
    >
      <CardHeader color="var(--red)" halo="var(--red-soft)" title="Protected, locked by default" note={note} />
      {items.length > 0
        ? items.map((item, i) => (
            <div key={`${i}:${item.path}`} style={rowStyle(i === 0)} data-testid="protected-row">
              <LockBadge />
              <div style={{ flex: 1, minWidth: 0 }}>
                <div style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</div>
                <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2, ...ellipsis }} title={shownPath(tildePath(item.path))}>
                  {shownPath(tildePath(item.path))}
                </div>
              </div>
              <div style={{ fontSize: 13, fontWeight: 600, color: 'var(--text-2)', flexShrink: 0 }}>
                {formatBytes(sizeOf(item))}
              </div>
            </div>
          ))
        : PROTECTED_EXAMPLES.map((example, i) => (
            <div key={example.name} style={rowStyle(i === 0)} data-testid="protected-row">
              <LockBadge />
              <div style={{ flex: 1, minWidth: 0 }}>
                <div style={{ fontSize: 13.5, fontWeight: 500 }}>{example.name}</div>
                <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2 }}>{example.note}</div>
              </div>
            </div>
          ))}
      <p style={{ fontSize: 12.5, color: 'var(--text-3)', lineHeight: 1.55, padding: '12px 16px 14px', borderTop: '1px solid var(--sep)' }}>
        {
          'Locked means Quvel will never select these itself, not on a one-click clean and not on a review. It does not mean you cannot remove them. Open any of these in '
        }
        <button type="button" style={{ ...linkButton, fontSize: 12.5, padding: 0 }} onClick={() => go('spacemap')}>
          Space map
        </button>
        {' to look inside and remove exactly what you choose, or add folders of your own to the never-scanned list in '}
        <button type="button" style={{ ...linkButton, fontSize: 12.5, padding: 0 }} onClick={() => go('settings')}>
          Settings → Protected items
        </button>
        .
      </p>
    </section>
  );
}

export default function ReviewScreen({ store, onClean }) {
  const { s, go } = store;
  const running = isCleanRunning(s);
  const groups = reviewGroups(s.sources);
  const protectedItems = s.sources.get('protected')?.items ?? [];
  const focus = s.reviewFocus;
  const focusRef = useRef(null);
  const [expanded, setExpanded] = useState(() => new Set());

  useEffect(() => {
    if (!focus) return;
    focusRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
  }, [focus]);

  // What a clean would be sent: an item inside another selected one counts once.
  const selected = store.itemsFor(CATEGORY_IDS);
  const count = selected.length;
  const total = totalSize(selected);
  const disabled = count === 0 || running;

  const missing = focus && focus !== 'protected' && !groups.some((g) => g.category.id === focus);
  const missingName = CATEGORIES.find((c) => c.id === focus)?.name ?? 'That group';

  return (
    <div style={{ minHeight: '100%', display: 'flex', flexDirection: 'column', animation: 'vl-fade 0.3s ease-out' }}>
      <div style={{ flex: 1, padding: '36px 44px 32px' }}>
        <div style={{ maxWidth: 720 }}>
          <h1 style={screenTitle}>Review what gets removed</h1>
          <p style={screenSubtitle}>
            Green is selected for you and rebuilds on its own. Amber needs your call, and we explain each one. Red is your
            real data, locked so it can never be selected by accident.
          </p>
          {missing ? (
            <div style={{ ...card, padding: '14px 16px', marginTop: 18, fontSize: 13.5, lineHeight: 1.5 }} data-testid="empty-group">
              <strong>{`${missingName} is empty.`}</strong>
              {' Quvel found nothing of that kind on this Mac, so there is nothing to review. Anything it did find is listed below.'}
            </div>
          ) : null}
          {groups.map((g) => (
            <Group
              key={g.category.id}
              group={g}
              store={store}
              focused={focus === g.category.id}
              focusRef={focusRef}
              expanded={expanded.has(g.category.id)}
              onExpand={() => setExpanded((prev) => new Set(prev).add(g.category.id))}
            />
          ))}
          <ProtectedCard items={protectedItems} focused={focus === 'protected'} focusRef={focusRef} go={go} />
        </div>
      </div>
      <div
        data-testid="review-bar"
        style={{ ...stickyFooter, display: 'block', background: 'var(--bg-window)' }}
      >
        <div style={{ maxWidth: 720, display: 'flex', alignItems: 'center', gap: 16 }}>
          <div style={{ flex: 1 }}>
            <div style={{ fontSize: 11.5, color: 'var(--text-3)', fontWeight: 600 }}>Selected</div>
            <div style={{ fontSize: 17, fontWeight: 700, marginTop: 2 }} data-testid="selected-total">
              {formatBytes(total)}
              <span style={{ fontSize: 13.5, fontWeight: 500, color: 'var(--text-2)' }}>{` · ${count} item${plural(count)}`}</span>
            </div>
          </div>
          {running ? (
            // One clean at a time: the running one is a click away.
            <button type="button" style={{ ...linkButton, fontSize: 13 }} onClick={store.showRunningClean}>
              A clean is running · show it
            </button>
          ) : null}
          <button
            type="button"
            disabled={disabled}
            onClick={() => onClean(CATEGORY_IDS)}
            style={{ ...primaryButton, opacity: disabled ? 0.5 : 1, cursor: disabled ? 'default' : 'pointer' }}
          >
            Quvel selected
          </button>
        </div>
      </div>
    </div>
  );
}
