// What the Trash holds that may go (`items`: the locked ones left out, `locked`
// counts them) and the "Empty Trash" button; "Measuring…" until the first
// listing.
import Icon from '../../components/Icon.jsx';
import IconTile from '../../components/IconTile.jsx';
import { formatBytes } from '../../format.js';
import { card, disabledLook, row, toolButton, type } from '../../styles.js';
import { plural, totalSize } from '../common.js';

function countLine(items, locked) {
  const kept = locked > 0 ? ` · ${locked} more Quvel never removes` : '';
  const below = items.length + locked > 0 ? '. One folder can hold many gigabytes; sizes listed below' : '';
  return `${items.length} item${plural(items.length)}${kept}${below}`;
}

export default function SummaryRow({ items, locked = 0, measured, onEmpty }) {
  const total = totalSize(items);
  return (
    <div style={{ ...row(16), marginTop: 22, flexWrap: 'wrap' }}>
      <div style={{ ...card, ...row(16), flex: 1, minWidth: 300, padding: '16px 18px' }}>
        <IconTile name="history" size={46} radius={12} iconSize={22} color="var(--green)" background="var(--green-soft)" />
        <div style={{ minWidth: 0 }}>
          <div style={{ ...type.label, fontWeight: 500 }} data-testid="trash-label">
            {measured && items.length === 0 ? 'In Trash' : 'In Trash · recoverable'}
          </div>
          <div style={{ fontSize: 28, fontWeight: 700, letterSpacing: '-0.02em' }} data-testid="trash-total">
            {measured ? formatBytes(total) : 'Measuring…'}
          </div>
          <div style={type.detail} data-testid="trash-count">
            {measured ? countLine(items, locked) : 'Quvel is measuring every item in the Trash'}
          </div>
        </div>
      </div>
      <button
        type="button"
        disabled={total === 0}
        onClick={onEmpty}
        style={{
          ...toolButton,
          ...row(8),
          padding: '12px 20px',
          border: '1px solid var(--red)',
          background: 'var(--red-soft)',
          color: 'var(--red-text)',
          ...disabledLook(total === 0),
        }}
      >
        <Icon name="trash" size={16} />
        Empty Trash
      </button>
    </div>
  );
}
