// The review's foot bar: what the clean would take, the way to a clean that
// is already running, and "Quvel selected".
import { formatBytes } from '../../format.js';
import { disabledLook, linkButton, primaryButton, row, stickyFooter, type } from '../../styles.js';
import { plural } from '../common.js';

export default function ReviewBar({ count, total, running, disabled, onShowRunning, onClean }) {
  return (
    <div data-testid="review-bar" style={{ ...stickyFooter, display: 'block', background: 'var(--bg-window)' }}>
      <div style={{ ...row(16), maxWidth: 720 }}>
        <div style={{ flex: 1 }}>
          <div style={{ ...type.caption, fontWeight: 600 }}>Selected</div>
          <div style={{ fontSize: 17, fontWeight: 700, marginTop: 2 }} data-testid="selected-total">
            {formatBytes(total)}
            <span style={{ fontSize: 13.5, fontWeight: 500, color: 'var(--text-2)' }}>{` · ${count} item${plural(count)}`}</span>
          </div>
        </div>
        {running ? (
          // One clean at a time: the running one is a click away.
          <button type="button" style={{ ...linkButton, fontSize: 13 }} onClick={onShowRunning}>
            A clean is running · show it
          </button>
        ) : null}
        <button type="button" disabled={disabled} onClick={onClean} style={{ ...primaryButton, ...disabledLook(disabled) }}>
          Quvel selected
        </button>
      </div>
    </div>
  );
}
