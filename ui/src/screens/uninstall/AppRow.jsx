// One app of the uninstaller's list: its figures, its Details with the
// leftovers the user may untick, and its own Uninstall.
import AppIcon from '../../components/AppIcon.jsx';
import { CheckBox } from '../../components/Tick.jsx';
import { pressKeys } from '../../components/ToggleRow.jsx';
import { formatBytes, tildePath } from '../../format.js';
import { centred, chip, grow, row, smallButton, type } from '../../styles.js';
import { shownPath } from '../../wirePath.js';
import { ellipsis } from '../common.js';
import { avatarColour, isLink, isShared, lastUsedAge, leftoverKind, leftoverLine, linkNote, sharedNote } from './model.js';
import { useLeftovers } from './useUninstall.js';

const rowButton = { ...smallButton, padding: '6px 11px', background: 'var(--bg-card)', flexShrink: 0 };

// The upper-case mark of a leftover that may hold the user's own data.
const badge = {
  ...chip('amber'),
  fontSize: 10,
  fontWeight: 700,
  textTransform: 'uppercase',
  letterSpacing: '0.03em',
  padding: '2px 6px',
  borderRadius: 5,
};

const detailNote = { ...type.label, padding: '8px 0', borderTop: '1px solid var(--sep)' };

function Avatar({ name }) {
  const first = name.trim().charAt(0).toUpperCase();
  return (
    <div style={{ ...centred, width: 36, height: 36, borderRadius: 9, background: avatarColour(name), color: '#fff', fontSize: 16, fontWeight: 700 }}>
      {first}
    </div>
  );
}

// `fixed`: the app itself, always ticked; `kept`: a leftover another copy uses, never ticked.
function DetailLine({ ticked, onToggle, label, checkFirst, path, size, note, fixed, kept }) {
  const still = fixed || kept;
  const toggle = still ? undefined : onToggle;
  return (
    <div
      data-testid={fixed ? 'detail-app' : 'leftover-row'}
      onClick={
        toggle
          ? (e) => {
              e.stopPropagation();
              toggle();
            }
          : (e) => e.stopPropagation()
      }
      style={{ padding: '8px 0', cursor: still ? 'default' : 'pointer', borderTop: '1px solid var(--sep)' }}
    >
      <div style={row(10)}>
        <span
          role="checkbox"
          aria-checked={ticked}
          aria-disabled={still ? true : undefined}
          aria-label={shownPath(tildePath(path))}
          tabIndex={still ? -1 : 0}
          onKeyDown={toggle ? pressKeys(toggle) : undefined}
          style={{ display: 'flex', opacity: still ? 0.6 : 1 }}
        >
          <CheckBox checked={ticked} size={16} radius={5} />
        </span>
        <span style={{ fontSize: 12.5, fontWeight: 600, flexShrink: 0 }}>{label}</span>
        {checkFirst && !kept ? <span style={badge}>Check first</span> : null}
        <span style={{ ...ellipsis, flex: 1, fontSize: 12, color: 'var(--text-3)' }}>{shownPath(tildePath(path))}</span>
        <span style={{ fontSize: 12.5, fontWeight: 600, flexShrink: 0 }}>{formatBytes(size)}</span>
      </div>
      <div style={{ ...type.caption, marginTop: 3, marginInlineStart: 26 }}>{note}</div>
    </div>
  );
}

// What the details list: the app and its leftovers, ticked as they go; a link, why nothing does.
function LeftoverList({ app, leftovers, ticks, total, onToggle }) {
  if (isLink(app)) return <div style={{ ...type.label, padding: '2px 0 4px' }}>{linkNote(app)}</div>;
  return (
    <>
      <div style={{ display: 'flex', alignItems: 'center', fontSize: 12, color: 'var(--text-3)', fontWeight: 600, paddingBottom: 8 }}>
        <span style={{ flex: 1 }}>What gets removed · everything goes to the Trash</span>
        <span data-testid="detail-total">{`${formatBytes(total)} total`}</span>
      </div>
      <DetailLine fixed ticked label="Application" path={app.path} size={app.size} note="The app itself." />
      {leftovers === null ? (
        <div style={detailNote}>Finding leftovers…</div>
      ) : leftovers.length === 0 ? (
        <div style={detailNote}>No leftovers found, just the app itself.</div>
      ) : (
        leftovers.map((l, i) => {
          const kind = leftoverKind(l.path);
          const kept = isShared(l);
          return (
            <DetailLine
              key={`${i}:${l.path}`}
              ticked={!kept && ticks.get(l.path) === true}
              onToggle={() => onToggle(l.path)}
              label={kind.label}
              checkFirst={kind.checkFirst}
              path={l.path}
              size={l.size}
              note={kept ? sharedNote(l) : kind.note}
              kept={kept}
            />
          );
        })
      )}
    </>
  );
}

function LeftoverDetails(props) {
  return (
    <div
      data-testid="leftover-details"
      onClick={(e) => e.stopPropagation()}
      style={{ background: 'var(--bg-card-2)', borderTop: '1px solid var(--sep)', padding: '10px 18px 8px 52px' }}
    >
      <LeftoverList {...props} />
    </div>
  );
}

// The row's Details and its own Uninstall; their clicks leave the tick as it is. `link`: the
// Details only say why nothing goes, and Uninstall keeps only its room, so the columns of
// every row line up.
function RowActions({ details, onUninstall, link = false }) {
  const off = link ? { disabled: true, tabIndex: -1 } : {};
  const shown = link ? { visibility: 'hidden' } : {};
  return (
    <span style={{ display: 'contents' }}>
      <button
        type="button"
        className="un-actions"
        title="Show exactly what gets removed"
        aria-expanded={details.open}
        onClick={(e) => {
          e.stopPropagation();
          details.toggleOpen();
        }}
        style={{ ...rowButton, background: details.open ? 'var(--hover)' : rowButton.background }}
      >
        {details.open ? '▴ Details' : '▾ Details'}
      </button>
      <button
        type="button"
        className="un-actions"
        onClick={onUninstall}
        aria-hidden={link ? true : undefined}
        style={{ ...rowButton, ...shown }}
        {...off}
      >
        Uninstall
      </button>
    </span>
  );
}

export default function AppRow({ app, label, ticked, onToggle, onUninstallOne, onUninstallDetailed }) {
  const details = useLeftovers(app);
  const age = lastUsedAge(app.last_used_ms);
  // Only a link: nothing of it would move, so it offers nothing to tick or uninstall.
  const link = isLink(app);
  const toggle = link ? undefined : onToggle;
  const uninstall = (e) => {
    e.stopPropagation();
    if (details.open && details.leftovers !== null) onUninstallDetailed(app, details.paths, details.total);
    else onUninstallOne(app);
  };
  return (
    <div style={{ borderTop: '1px solid var(--sep)' }} data-testid="app-row">
      <div
        className={`un-row${ticked || details.open ? ' is-on' : ''}`}
        onClick={toggle}
        style={{
          ...row(14),
          padding: '12px 18px',
          cursor: link ? 'default' : 'pointer',
          background: ticked ? 'var(--accent-soft)' : 'transparent',
        }}
      >
        <span
          role="checkbox"
          aria-checked={ticked}
          aria-label={label ?? app.name}
          aria-disabled={link ? true : undefined}
          tabIndex={link ? -1 : 0}
          onKeyDown={toggle ? pressKeys(toggle) : undefined}
          style={{ display: 'flex', opacity: link ? 0.4 : 1 }}
        >
          <CheckBox checked={ticked} size={20} radius={6} />
        </span>
        <AppIcon bundle={app.path} size={36} radius={9} fallback={<Avatar name={app.name} />} />
        <div style={grow}>
          <div style={{ ...row(8), minWidth: 0 }}>
            <span style={{ ...ellipsis, fontSize: 14.5, fontWeight: 600 }}>{app.name}</span>
            {age.months >= 6 ? <span style={chip('amber')}>Not used in 6m+</span> : null}
          </div>
          {/* A link's sentence says where the app lies: it wraps rather than lose its end. */}
          <div style={{ ...(link ? { overflowWrap: 'anywhere' } : ellipsis), fontSize: 12.2, color: 'var(--text-2)', marginTop: 2 }} data-testid="app-leftovers">
            {leftoverLine(app)}
          </div>
        </div>
        <div style={{ textAlign: 'end', flexShrink: 0 }}>
          <div style={{ fontSize: 14.5, fontWeight: 600 }}>{formatBytes(app.size)}</div>
          <div style={{ ...type.caption, marginTop: 2 }}>{age.label}</div>
        </div>
        <RowActions details={details} onUninstall={uninstall} link={link} />
      </div>
      {details.open ? (
        <LeftoverDetails
          app={app}
          leftovers={details.leftovers}
          ticks={details.ticks}
          total={details.total}
          onToggle={details.toggle}
        />
      ) : null}
    </div>
  );
}

