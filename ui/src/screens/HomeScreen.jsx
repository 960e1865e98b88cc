import { formatBytes } from '../format.js';
import { scanTotal } from '../store/selection.js';
import { linkButton, primaryButton } from '../styles.js';
import Placeholder from './Placeholder.jsx';

// Until the overview is built: what the last scan found, and the way to review it.
export default function HomeScreen({ store }) {
  const { s, go } = store;
  const total = scanTotal(s.sources);
  return (
    <Placeholder title="Overview">
      <p style={{ fontSize: 15 }}>
        {s.scanDoneAt === null && s.sources.size === 0 ? (
          'No scan has finished yet.'
        ) : (
          <>
            The last scan found <strong data-testid="scan-total">{formatBytes(total)}</strong> you can free.
          </>
        )}
      </p>
      <div style={{ display: 'flex', gap: 14, alignItems: 'center', marginTop: 18 }}>
        <button type="button" style={primaryButton} onClick={() => go('review')}>
          Review every item first →
        </button>
        <button type="button" style={linkButton} onClick={() => store.startScan()}>
          Scan again
        </button>
      </div>
    </Placeholder>
  );
}
