// No screenshots to list: where Quvel looked (or that the folder macOS saves
// them to is gone, or that every one was cleared), and the ways on.
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { tildePath } from '../../format.js';
import { disabledLook, screenSubtitle, screenTitle, secondaryButton } from '../../styles.js';
import { shownPath } from '../../wirePath.js';

export default function EmptyState({ folder, foundBefore, loading, rescan, openFolder }) {
  const place = folder ? shownPath(tildePath(folder.path)) : 'the usual folders';
  const gone = folder !== null && !folder.exists;
  let text = `None found. Quvel looked in ${place} and the other folders they usually land in.`;
  if (foundBefore) text = 'No screenshots left. New ones show up here on their own.';
  else if (gone) text = `macOS saves screenshots to ${place}, and that folder is not there any more.`;
  return (
    <ScreenFrame style={{ maxWidth: 620 + 88 }}>
      <h1 style={screenTitle}>Screenshots</h1>
      <p style={screenSubtitle}>{text}</p>
      <div style={{ display: 'flex', gap: 10, marginTop: 20, flexWrap: 'wrap' }}>
        <button type="button" disabled={loading} onClick={rescan} style={{ ...secondaryButton, ...disabledLook(loading, 0.6) }}>
          {loading ? 'Looking…' : 'Scan again'}
        </button>
        {foundBefore || gone ? null : (
          <button type="button" onClick={openFolder} style={secondaryButton}>
            {`Open ${place}`}
          </button>
        )}
      </div>
    </ScreenFrame>
  );
}
