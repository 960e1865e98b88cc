// One category of the review: its header, its rows (the whole row is the
// box: pressing anywhere on it toggles the item) and the line for the rows
// past the first 60. `isSelected(item)` tells a row's box, `onToggle(item)`
// turns it.
import MoreRow from '../../components/MoreRow.jsx';
import { CheckBox } from '../../components/Tick.jsx';
import ToggleRow from '../../components/ToggleRow.jsx';
import { formatBytes, plainReason, tildePath } from '../../format.js';
import { card, chip, grow, listRow, row, type } from '../../styles.js';
import { shownPath } from '../../wirePath.js';
import { dot, ellipsis, rowLabels, wholeReason } from '../common.js';
import CardHeader, { highlight } from './CardHeader.jsx';
import { ROWS_PER_GROUP, groupNote, moreLine, tierLook } from './model.js';

function TierDot({ tier }) {
  return <span style={dot(7, tierLook(tier).color)} title={tierLook(tier).label} data-testid="row-tier" data-tier={tier} />;
}

function TierTag({ tier }) {
  const look = tierLook(tier);
  return <span style={{ ...chip(look.tone), padding: '1px 6px' }}>{look.tag}</span>;
}

function ItemRow({ item, label, groupTier, first, selected, onToggle }) {
  const red = item.tier === 'red';
  return (
    <ToggleRow
      checked={selected}
      label={label}
      aria-disabled={red || undefined}
      onToggle={() => onToggle(item)}
      data-testid="review-row"
      style={{ ...listRow(first, '11px 16px'), cursor: red ? 'not-allowed' : 'pointer' }}
    >
      <span style={{ display: 'flex', opacity: red ? 0.55 : 1 }}>
        <CheckBox checked={selected} />
      </span>
      <div style={grow}>
        <div style={{ ...row(7), minWidth: 0 }}>
          <TierDot tier={item.tier} />
          <span style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</span>
          {item.tier !== groupTier ? <TierTag tier={item.tier} /> : null}
        </div>
        <div style={{ ...type.note, marginTop: 2, ...(red ? wholeReason : ellipsis) }} title={shownPath(tildePath(item.path))}>
          {plainReason(item.reason)}
        </div>
      </div>
      <div style={{ ...type.secondary, fontWeight: 600, flexShrink: 0 }}>
        {item.size > 0 ? formatBytes(item.size) : '—'}
      </div>
    </ToggleRow>
  );
}

export default function Group({ group, isSelected, onToggle, focused, focusRef, expanded, onExpand }) {
  const { category, items } = group;
  const amber = category.tier === 'amber';
  const limit = expanded ? items.length : ROWS_PER_GROUP;
  const shown = items.slice(0, limit);
  const rest = items.slice(limit);
  const restSelected = rest.filter((i) => isSelected(i)).length;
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
          selected={isSelected(item)}
          onToggle={onToggle}
        />
      ))}
      {rest.length > 0 ? <MoreRow data-testid="more-line" text={moreLine(rest, restSelected)} onShow={onExpand} /> : null}
    </section>
  );
}
