// The scan in progress: the disk's free space, the source that answered
// last, how far the scan is, and Cancel (which only leaves the screen).
import Spinner from '../../components/Spinner.jsx';
import { formatBytes } from '../../format.js';
import { SOURCE_COUNT, sourcesAnswered } from '../../store/scan.js';
import { monoFont, secondaryButton, type } from '../../styles.js';
import { centredColumn, centredPage } from '../common.js';
import { currentLabel } from './model.js';

function DiskChip({ total, free }) {
  return (
    <div
      data-testid="disk-chip"
      style={{
        display: 'flex',
        alignItems: 'baseline',
        gap: 8,
        marginTop: 22,
        padding: '10px 18px',
        borderRadius: 12,
        background: 'var(--bg-card)',
        border: '1px solid var(--sep)',
      }}
    >
      <strong style={{ fontSize: 20, fontWeight: 700 }}>{formatBytes(free)}</strong>
      <span style={type.secondary}>{`free of ${formatBytes(total)} (${Math.round((free / total) * 100)}%)`}</span>
    </div>
  );
}

const currentLine = {
  ...monoFont,
  fontSize: 12.5,
  color: 'var(--text-3)',
  marginTop: 18,
  minHeight: 18,
  maxWidth: '100%',
  overflow: 'hidden',
  textOverflow: 'ellipsis',
  whiteSpace: 'nowrap',
};

export default function ScanningScreen({ store }) {
  const { s, go } = store;
  const { total_bytes: total, free_bytes: free } = s.disk;
  return (
    <div style={centredPage}>
      <div style={centredColumn(520)}>
        <Spinner size={90} edge={4} label="Scanning" />
        <h1 style={{ fontSize: 22, fontWeight: 700, marginTop: 28 }}>Scanning your Mac…</h1>
        <p style={{ fontSize: 14, color: 'var(--text-2)', maxWidth: 380, marginTop: 8, lineHeight: 1.45 }}>
          Reading caches, snapshots and System Data. This is read-only, so nothing is removed while we scan.
        </p>
        {total > 0 ? <DiskChip total={total} free={free} /> : null}
        <div data-testid="scan-current" style={currentLine}>
          {currentLabel(s.scanCurrent)}
        </div>
        {/* The line above names the source that answered last; this says how far the scan is. */}
        <div data-testid="scan-count" style={{ ...type.label, marginTop: 6 }}>
          {`${sourcesAnswered(s)} of ${SOURCE_COUNT} sources checked`}
        </div>
        <button type="button" style={{ ...secondaryButton, marginTop: 24 }} onClick={() => go('home')}>
          Cancel
        </button>
      </div>
    </div>
  );
}
