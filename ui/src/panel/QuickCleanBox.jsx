// The quick-clean box: the button, or while the panel's own quick clean runs
// what it has taken so far, and the line that tells how the last action went.
import { formatBytes } from '../format.js';
import { filled, type } from '../styles.js';
import { cleanedBytes } from './model.js';
import { section } from './styles.js';

function Running({ progress }) {
  return (
    <div>
      <div style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em' }} data-testid="panel-cleaned">
        {formatBytes(cleanedBytes(progress))}
      </div>
      <div style={{ fontSize: 12, color: 'var(--text-2)', marginTop: 2 }}>{`Cleaning… ${progress.done}/${progress.total}`}</div>
    </div>
  );
}

export default function QuickCleanBox({ progress, running, message, onClean }) {
  return (
    <section style={{ ...section, textAlign: 'center' }} data-testid="panel-clean">
      {progress ? (
        <Running progress={progress} />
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
          <div style={{ ...type.caption, marginTop: 7 }}>Runs the safe green clean without opening the app.</div>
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
