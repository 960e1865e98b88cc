// A scan that found nothing safe to clean: the disk's free space, and the
// ways on.
import IconTile from '../../components/IconTile.jsx';
import { formatBytes } from '../../format.js';
import { scanLimits } from '../../store/scan.js';
import { primaryButton, secondaryButton } from '../../styles.js';
import { centredColumn, centredPage } from '../common.js';
import { allCleanText } from './model.js';

export default function AllCleanScreen({ store }) {
  const { s, go } = store;
  return (
    <div style={centredPage}>
      <div style={centredColumn(440)}>
        <IconTile
          name="check"
          size={88}
          radius="50%"
          iconSize={42}
          stroke={2.2}
          color="var(--green)"
          background="var(--green-soft)"
          style={{ animation: 'vl-pop 0.4s ease-out' }}
        />
        <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 24 }}>You're all clean</h1>
        <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.5 }}>
          {`${allCleanText(scanLimits(s))} `}
          <strong style={{ color: 'var(--text-1)' }}>{`${formatBytes(s.disk.free_bytes)} free`}</strong>
          {` of ${formatBytes(s.disk.total_bytes)}.`}
        </p>
        <div style={{ display: 'flex', gap: 12, marginTop: 26, flexWrap: 'wrap', justifyContent: 'center' }}>
          <button type="button" style={secondaryButton} onClick={() => store.startScan()}>
            Scan again
          </button>
          <button type="button" style={primaryButton} onClick={() => go('home')}>
            Back to Overview
          </button>
        </div>
      </div>
    </div>
  );
}
