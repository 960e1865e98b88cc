// The built-in protections with their switches, the folders the user
// protects, and the way to add one; `view` is the screen's data (its
// protection list, its refusal and the actions on them).
import IconTile from '../../components/IconTile.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import { tildePath } from '../../format.js';
import { grow, linkButton, row, type } from '../../styles.js';
import { shownPath } from '../../wirePath.js';
import { ellipsis } from '../common.js';
import { folderLabel } from './model.js';
import { Refusal, smallOutlined } from './Section.jsx';
import ToggleSwitch from './Switch.jsx';

// A folder the user protects, written as every screen writes a path: the home folder as "~".
function WhitelistRow({ path, onRemove }) {
  const shown = shownPath(tildePath(path));
  return (
    <div data-testid="whitelist-row" style={{ ...row(12), padding: '9px 0', borderTop: '1px solid var(--sep)' }}>
      <span style={{ width: 9, height: 9, borderRadius: '50%', background: 'var(--red)', flexShrink: 0 }} />
      <div style={grow}>
        <div style={{ ...ellipsis, fontSize: 13.5, fontWeight: 500 }}>{shownPath(folderLabel(path))}</div>
        <div style={{ ...ellipsis, fontSize: 12, color: 'var(--text-3)', marginTop: 2 }}>{`${shown} · locked`}</div>
      </div>
      <button
        type="button"
        title="Remove from protected. This folder will be scanned again"
        aria-label={`Remove ${shown} from protected`}
        onClick={onRemove}
        style={{ ...smallOutlined, padding: '3px 9px', color: 'var(--text-2)' }}
      >
        ✕
      </button>
    </div>
  );
}

export default function Protections({ view, whitelist }) {
  const { entries, refusal } = view;
  return (
    <div>
      <p style={{ ...type.secondary, lineHeight: 1.5, paddingBottom: 12 }}>
        Protected folders are never scanned and never selected. Switch one off and it becomes reviewable instead: it shows
        up in scans, is still never selected for you, and still only ever moves to the Trash. macOS's own files cannot be
        switched off, because it refuses to delete them whatever any app asks.
      </p>
      {entries.map((e, i) => (
        <div key={`${i}:${e.key}`} style={{ borderTop: '1px solid var(--sep)' }}>
          <div data-testid="protection-row" style={{ ...row(12), padding: '10px 0' }}>
            <IconTile name="lock" size={28} radius={8} iconSize={15} color="var(--red)" background="var(--red-soft)" />
            <div style={grow}>
              <div style={{ fontSize: 13.5, fontWeight: 500 }}>{e.name}</div>
              <div style={{ ...type.note, marginTop: 2 }}>{e.note}</div>
            </div>
            {e.removable ? (
              <ToggleSwitch on={e.on} onClick={() => view.switchProtection(e)} label={e.name} />
            ) : (
              <span style={{ ...type.label, fontWeight: 600 }}>Always</span>
            )}
          </div>
          {/* Why a switch snapped back, beside it. */}
          <Refusal refusal={refusal} where={`protection:${e.key}`} />
        </div>
      ))}
      {whitelist.length > 0 ? (
        <div style={{ paddingTop: 14 }}>
          <SectionLabel style={{ paddingBottom: 6 }}>Added by you</SectionLabel>
          {whitelist.map((path, i) => (
            <WhitelistRow key={`${i}:${path}`} path={path} onRemove={() => view.removeFolder(path)} />
          ))}
        </div>
      ) : null}
      <div style={{ padding: '10px 0 12px', borderTop: '1px solid var(--sep)' }}>
        <button type="button" onClick={view.addFolder} style={{ ...linkButton, padding: 0, fontWeight: 600 }}>
          + Add a folder to protect
        </button>
        <Refusal refusal={refusal} where="protections" />
      </div>
    </div>
  );
}
