// Where the last scan stands: its age (`scannedAt`, null while one runs), the
// `sentence` on what the one-click clean frees (`amount`, null until known),
// and the ways on: clean, scan again (the only one after a clean,
// `cleanedSinceScan`), review.
import Icon from '../../components/Icon.jsx';
import { formatBytes, timeAgo } from '../../format.js';
import { card, filled, pill, row, smallButton, toned } from '../../styles.js';
import { dot } from '../common.js';

const filledButton = (off) => ({
  ...row(8),
  display: 'inline-flex',
  padding: '11px 20px',
  borderRadius: 11,
  fontSize: 14,
  fontWeight: 600,
  ...filled(!off),
  boxShadow: off ? 'none' : '0 8px 22px -6px var(--accent-soft)',
});

const outlinedButton = { ...smallButton, padding: '10px 18px', borderRadius: 11, fontSize: 13.5 };

export default function StatusCard({ scannedAt, sentence, amount, cleanedSinceScan, onClean, onScan, onReview }) {
  const scanned = scannedAt != null;
  const none = amount === null || amount === 0;
  return (
    <section
      data-testid="status-card"
      style={{ ...card, padding: '22px 24px', display: 'flex', gap: 18, alignItems: 'flex-start', flexWrap: 'wrap' }}
    >
      <div style={{ flex: '1 1 420px', minWidth: 0 }}>
        <span
          data-testid="scan-pill"
          style={{ ...pill, ...toned('green'), padding: '4px 11px', fontSize: 12 }}
        >
          <span style={dot(6, 'var(--green)')} />
          {scanned ? `Scan complete · ${timeAgo(scannedAt)}` : 'Scanning…'}
        </span>
        <p data-testid="status-line" style={{ fontSize: 15, lineHeight: 1.5, color: 'var(--text-1)', marginTop: 12, maxWidth: 560 }}>
          {sentence}
        </p>
        <div style={{ display: 'flex', gap: 10, marginTop: 16, flexWrap: 'wrap' }}>
          {cleanedSinceScan ? (
            <button type="button" style={filledButton(false)} onClick={onScan}>
              <span aria-hidden="true">↻</span> Scan again
            </button>
          ) : (
            <>
              <button type="button" disabled={none} style={filledButton(none)} onClick={onClean}>
                <Icon name="logo" size={16} />
                {none ? 'Clean now' : `Clean now · ${formatBytes(amount)} of disk`}
              </button>
              <button type="button" style={outlinedButton} onClick={onScan}>
                <span aria-hidden="true">↻</span> Rescan
              </button>
            </>
          )}
        </div>
      </div>
      <button type="button" style={{ ...outlinedButton, marginInlineStart: 'auto' }} onClick={onReview}>
        Review every item first →
      </button>
    </section>
  );
}
