import { useState } from 'react';
import { formatBytes } from '../format.js';
import { primaryButton } from '../styles.js';
import Placeholder from './Placeholder.jsx';

// Until the cleaning screen is built: the running figures, then the first
// summary that arrives while it is shown (a second clean ending meanwhile,
// such as the panel's quick clean, does not replace it).
export default function CleaningScreen({ store }) {
  const { s, go } = store;
  const [summary, setSummary] = useState(null);
  if (summary === null && s.cleanSummary) setSummary(s.cleanSummary);
  const last = s.cleanEvents[s.cleanEvents.length - 1];
  return (
    <Placeholder title={summary ? 'Clean finished' : 'Cleaning…'}>
      {summary ? (
        <>
          <p style={{ fontSize: 15 }} data-testid="clean-summary">
            {formatBytes(summary.freed_bytes)} freed · {formatBytes(summary.trashed_bytes)} to Trash ·{' '}
            {summary.skipped?.length ?? 0} skipped
          </p>
          <button type="button" style={{ ...primaryButton, marginTop: 18 }} onClick={() => go(s.cleanOrigin)}>
            Done
          </button>
        </>
      ) : (
        <p style={{ fontSize: 15 }}>
          {formatBytes(last?.freed_bytes ?? 0)} freed · {formatBytes(last?.trashed_bytes ?? 0)} to Trash
        </p>
      )}
    </Placeholder>
  );
}
