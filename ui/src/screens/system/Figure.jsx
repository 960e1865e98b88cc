// One of System Data's four figures: its label with the tier's dot, the size
// and what it counts.
import { formatBytes } from '../../format.js';
import { card, row, type } from '../../styles.js';
import { dot } from '../common.js';

export default function Figure({ label, value, line, color = 'var(--text-3)', dotColor }) {
  return (
    <div data-testid="figure" style={{ ...card, flex: '1 1 130px', minWidth: 130, padding: '14px 16px' }}>
      <div style={{ ...row(6), fontSize: 12, fontWeight: 600, color }}>
        {dotColor ? <span style={dot(7, dotColor)} /> : null}
        {label}
      </div>
      <div data-testid="figure-value" style={{ fontSize: 26, fontWeight: 700, marginTop: 6, letterSpacing: '-0.01em' }}>
        {formatBytes(value)}
      </div>
      <div style={{ ...type.note, marginTop: 4, lineHeight: 1.4 }}>{line}</div>
    </div>
  );
}
