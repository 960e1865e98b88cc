// The About screen's update pill, the line under it and the way to the newer
// version when there is one.
import { linkButton, pill, type } from '../../styles.js';
import { dot } from '../common.js';
import { updateLine, updatePill } from './model.js';

const action = { ...linkButton, padding: 0, fontWeight: 600 };

export default function UpdateState({ info, state, install, openDownload }) {
  const newer = info?.newer === true;
  const { text, color, background } = updatePill(info);
  return (
    <div style={{ marginInlineStart: 'auto', display: 'flex', flexDirection: 'column', alignItems: 'flex-end', gap: 6 }}>
      <span
        data-testid="update-pill"
        style={{ ...pill, padding: '5px 12px', background, color, fontSize: 12.5 }}
      >
        <span style={dot(7, newer ? 'var(--accent)' : 'var(--green)')} />
        {text}
      </span>
      <span data-testid="update-line" style={{ ...type.note, textAlign: 'end', maxWidth: 300 }}>
        {updateLine(state, info)}
      </span>
      {state.phase === 'idle' && newer ? (
        <button type="button" onClick={info.can_install ? install : openDownload} style={action}>
          {info.can_install ? 'Install it →' : 'Download it →'}
        </button>
      ) : null}
    </div>
  );
}
