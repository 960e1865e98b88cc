// The quick-clean box: the button, or while the panel's own quick clean runs
// what it has taken so far (within a long item too) and the item at hand, and
// the line that tells how the last action went. A quick clean that waits for
// a clean of the main window says so under the button.
import { formatBytes } from '../format.js';
import { filled, type } from '../styles.js';
import { WAITING_FOR_WINDOW, currentLine, runningFigures } from './model.js';
import { section } from './styles.js';

const oneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' };

function Running({ progress, working }) {
  const { bytes, done, total, current } = runningFigures(progress, working);
  return (
    <div>
      <div style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em' }} data-testid="panel-cleaned">
        {formatBytes(bytes)}
      </div>
      <div style={{ fontSize: 12, color: 'var(--text-2)', marginTop: 2 }}>{`Cleaning… ${done}/${total}`}</div>
      {current ? (
        <div style={{ ...type.caption, ...oneLine, marginTop: 4 }} data-testid="panel-current">
          {currentLine(current)}
        </div>
      ) : null}
    </div>
  );
}

export default function QuickCleanBox({ progress, working, running, waiting, message, onClean }) {
  return (
    <section style={{ ...section, textAlign: 'center' }} data-testid="panel-clean">
      {progress || working ? (
        <Running progress={progress} working={working} />
      ) : (
        <>
          <button
            type="button"
            onClick={onClean}
            disabled={running}
            style={{ width: '100%', padding: '10px 0', borderRadius: 10, fontSize: 14, fontWeight: 600, ...filled(!running) }}
          >
            Quick Clean
          </button>
          {waiting ? (
            <div role="status" style={{ ...type.caption, marginTop: 7 }} data-testid="panel-waiting">
              {WAITING_FOR_WINDOW}
            </div>
          ) : (
            <div style={{ ...type.caption, marginTop: 7 }}>Runs the safe green clean without opening the app.</div>
          )}
        </>
      )}
      {message ? (
        <div role="status" data-testid="panel-message" style={{ fontSize: 11.5, color: 'var(--amber-text)', marginTop: 8, lineHeight: 1.4, whiteSpace: 'pre-line', overflowWrap: 'anywhere' }}>
          {message}
        </div>
      ) : null}
    </section>
  );
}
