// One cleanup of the history: when, what it freed, and where the space went.
import { formatDateTime } from '../../format.js';
import { card, row, type } from '../../styles.js';
import { dot } from '../common.js';
import { cleanupLines } from './model.js';

export default function CleanupCard({ cleanup }) {
  const { headline, detail, note } = cleanupLines(cleanup);
  const inTrash = cleanup.trashed > 0;
  return (
    <div style={{ ...card, padding: '16px 18px' }} data-testid="cleanup">
      <div style={{ display: 'flex', alignItems: 'baseline', gap: 12 }}>
        <span style={{ fontSize: 15, fontWeight: 600, flex: 1 }}>{formatDateTime(cleanup.when)}</span>
        <span style={{ color: 'var(--green-text)', fontWeight: 700, fontSize: 15 }}>{headline}</span>
      </div>
      <div style={{ ...type.secondary, marginTop: 6 }}>{detail}</div>
      <div style={{ ...row(7), marginTop: 8, fontSize: 12, color: 'var(--text-3)' }}>
        <span style={dot(7, inTrash ? 'var(--green)' : 'var(--text-3)')} data-testid="cleanup-dot" />
        {note}
      </div>
    </div>
  );
}
