// The space map's parts: the places, the way back and the breadcrumb, the
// bar of the largest entries, and the folder and file lists with their ticks
// and locks.
import Icon from '../components/Icon.jsx';
import MoreRow from '../components/MoreRow.jsx';
import PathTooltip from '../components/PathTooltip.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import ToggleRow from '../components/ToggleRow.jsx';
import { formatBytes } from '../format.js';
import { contains } from '../store/paths.js';
import { card, choiceButton, chip } from '../styles.js';
import { ellipsis, plural } from './common.js';
import { canGoBack, canGoForward } from './spacemap.js';
import { FILE_ROWS } from './useSpaceMap.js';

export const SPACE_COLORS = Object.freeze([
  '#5e5ce6',
  'var(--accent)',
  '#bf5af2',
  '#ff9500',
  '#30b0c7',
  '#34c759',
  '#ff375f',
  'var(--text-3)',
]);

export const spaceColor = (i) => SPACE_COLORS[i % SPACE_COLORS.length];

export const FOLDER_ROWS = 12;

const isHidden = (name) => name.startsWith('.');
const sectionGap = { marginTop: 26, marginBottom: 12 };

// Names keep room below the line: an underscore must not be cut off.
const nameText = { ...ellipsis, lineHeight: 1.4 };

function TickBox({ entry, ticked, title }) {
  let look;
  if (entry.locked) look = { background: 'var(--red-soft)', color: 'var(--red)', border: 'none' };
  else if (ticked) look = { background: 'var(--accent)', color: '#fff', border: 'none' };
  else look = { background: 'transparent', border: '1.8px solid var(--sep-strong)' };
  return (
    <span
      title={title}
      style={{
        width: 20,
        height: 20,
        borderRadius: 6,
        flexShrink: 0,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        ...look,
      }}
    >
      {entry.locked ? <Icon name="lock" size={12} stroke={2} /> : null}
      {!entry.locked && ticked ? <Icon name="smallcheck" size={16} color="#fff" stroke={2.6} /> : null}
    </span>
  );
}

const hiddenBadge = (
  <span
    title="Finder hides names that start with a dot. Press ⌘⇧. in Finder to see it."
    style={{
      fontSize: 9.5,
      fontWeight: 700,
      letterSpacing: '0.04em',
      padding: '1px 5px',
      borderRadius: 5,
      border: '1px solid var(--sep-strong)',
      color: 'var(--text-3)',
      flexShrink: 0,
    }}
  >
    HIDDEN
  </span>
);

// An entry is locked as part of macOS, because it lies in a folder the user
// protects (Settings → Protected items), or, in the home folder, because it
// holds data Quvel protects (Documents, Mail, ... or another disk): each says
// which.
export function lockOf(entry, whitelist, home = '') {
  if (!entry.locked) return null;
  const own = Array.isArray(whitelist) && whitelist.some((w) => typeof w === 'string' && w !== '' && contains(w, entry.path));
  if (own) return { chip: 'Protected by you', title: 'You protect this folder in Settings, so Quvel will not remove it' };
  if (home && contains(home, entry.path))
    return { chip: 'Protected', title: 'It holds data Quvel protects, so Quvel will not remove it' };
  return { chip: 'macOS, locked', title: 'macOS system file, cannot be removed' };
}

function LockedChip({ lock }) {
  return (
    <span data-testid="locked-chip" style={chip('red')}>
      {lock.chip}
    </span>
  );
}

// The rows past a list's cap: how many, how large, and a way to see them.
const moreRow = (hidden, onShow) => (
  <MoreRow
    data-testid="space-more"
    text={`and ${hidden.length} more · ${formatBytes(hidden.reduce((sum, e) => sum + e.size, 0))}`}
    onShow={onShow}
  />
);

export function SpaceFolderList({ dirs, sel, onToggle, onOpen, whitelist = [], home = '', all = false, onShowAll }) {
  if (dirs.length === 0) return null;
  const shown = all ? dirs : dirs.slice(0, FOLDER_ROWS);
  const hidden = dirs.slice(shown.length);
  const largest = Math.max(1, ...shown.map((d) => d.size));
  return (
    <>
      <SectionLabel look="large" style={sectionGap}>Folders · click a name to look inside, tick it to move it to the Trash</SectionLabel>
      <div style={{ ...card, overflow: 'hidden' }}>
        {shown.map((d, i) => {
          const ticked = sel(d);
          const color = spaceColor(i);
          const lock = lockOf(d, whitelist, home);
          return (
            <div
              key={d.path}
              data-testid="space-folder"
              tabIndex={0}
              onClick={() => onOpen(d.path)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') onOpen(d.path);
              }}
              style={{
                display: 'flex',
                alignItems: 'center',
                gap: 12,
                padding: '12px 16px',
                borderTop: i === 0 ? 'none' : '1px solid var(--sep)',
                background: ticked ? 'var(--accent-soft)' : 'transparent',
                cursor: 'pointer',
              }}
            >
              <button
                type="button"
                role="checkbox"
                aria-checked={ticked}
                aria-disabled={d.locked}
                aria-label={d.name}
                onClick={(e) => {
                  e.stopPropagation();
                  if (!d.locked) onToggle(d.path);
                }}
                style={{ background: 'none', border: 'none', padding: 0, display: 'flex', cursor: d.locked ? 'default' : 'pointer' }}
              >
                <TickBox entry={d} ticked={ticked} title={lock ? lock.title : 'Select to move this folder to the Trash'} />
              </button>
              <div
                style={{
                  width: 32,
                  height: 32,
                  borderRadius: 9,
                  background: 'var(--bg-card-2)',
                  color,
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'center',
                  flexShrink: 0,
                }}
              >
                <Icon name="folder" size={17} />
              </div>
              <div style={{ flex: 1, minWidth: 0 }}>
                <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
                  <PathTooltip path={d.path}>
                    <span style={{ fontSize: 14.5, fontWeight: 600, ...nameText }}>{d.name}</span>
                  </PathTooltip>
                  {isHidden(d.name) ? hiddenBadge : null}
                  {lock ? <LockedChip lock={lock} /> : null}
                  <span style={{ flex: 1 }} />
                  <span style={{ fontSize: 13, fontWeight: 600, color: d.sizing ? 'var(--text-3)' : 'var(--text-1)', flexShrink: 0 }}>
                    {d.sizing ? 'measuring…' : formatBytes(d.size)}
                  </span>
                </div>
                <div style={{ height: 5, borderRadius: 3, background: 'var(--track)', marginTop: 7, overflow: 'hidden' }}>
                  <div style={{ height: '100%', width: `${(d.size / largest) * 100}%`, background: color, borderRadius: 3 }} />
                </div>
                {d.info ? (
                  <div style={{ fontSize: 11, color: 'var(--text-3)', marginTop: 5, lineHeight: 1.4 }}>{d.info}</div>
                ) : null}
              </div>
              <span aria-hidden="true" style={{ color: 'var(--text-3)', fontSize: 18, flexShrink: 0 }}>
                ›
              </span>
            </div>
          );
        })}
        {hidden.length > 0 ? moreRow(hidden, onShowAll) : null}
      </div>
    </>
  );
}

export function SpaceFileList({ files, sel, onToggle, flash, whitelist = [], home = '', all = false, onShowAll }) {
  if (files.length === 0) return null;
  const shown = all ? files : files.slice(0, FILE_ROWS);
  const hidden = files.slice(shown.length);
  return (
    <>
      <SectionLabel look="large" style={sectionGap}>Files here · tick one to move it to the Trash</SectionLabel>
      <div style={{ ...card, overflow: 'hidden' }}>
        {shown.map((f, i) => {
          const ticked = sel(f);
          const lock = lockOf(f, whitelist, home);
          let background = 'transparent';
          if (flash === f.path) background = 'var(--amber-soft)';
          else if (ticked) background = 'var(--accent-soft)';
          return (
            <ToggleRow
              key={f.path}
              data-path={f.path}
              data-testid="space-file"
              checked={ticked}
              label={f.name}
              locked={f.locked}
              aria-disabled={f.locked}
              onToggle={() => onToggle(f.path)}
              style={{
                display: 'flex',
                alignItems: 'center',
                gap: 12,
                padding: '11px 16px',
                borderTop: i === 0 ? 'none' : '1px solid var(--sep)',
                background,
                opacity: f.locked ? 0.6 : 1,
                cursor: f.locked ? 'default' : 'pointer',
                transition: 'background 0.3s',
              }}
            >
              <TickBox entry={f} ticked={ticked} title={lock?.title} />
              <PathTooltip path={f.path}>
                <span style={{ flex: 1, fontSize: 14.5, fontWeight: 600, ...nameText }}>{f.name}</span>
              </PathTooltip>
              {lock ? <LockedChip lock={lock} /> : null}
              <span style={{ fontSize: 13, fontWeight: 600, color: 'var(--text-2)', flexShrink: 0 }}>{formatBytes(f.size)}</span>
            </ToggleRow>
          );
        })}
        {hidden.length > 0 ? moreRow(hidden, onShowAll) : null}
      </div>
    </>
  );
}

export function HistoryArrow({ dir, enabled, onClick }) {
  const back = dir === 'back';
  return (
    <button
      type="button"
      title={back ? 'Back (⌘[)' : 'Forward (⌘])'}
      aria-label={back ? 'Back' : 'Forward'}
      disabled={!enabled}
      onClick={onClick}
      style={{
        width: 26,
        height: 26,
        borderRadius: 7,
        border: '1px solid var(--sep-strong)',
        background: 'var(--bg-card)',
        color: 'var(--text-1)',
        fontSize: 17,
        lineHeight: 1,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        flexShrink: 0,
        opacity: enabled ? 1 : 0.45,
        cursor: enabled ? 'pointer' : 'default',
      }}
    >
      {back ? '‹' : '›'}
    </button>
  );
}

export function Places({ roots, root, onChoose }) {
  if (roots.length <= 1) return null;
  return (
    <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8, marginTop: 20 }}>
      {roots.map((r, i) => {
        const on = r.path === root;
        return (
          <button
            key={`${i}:${r.path}`}
            type="button"
            onClick={() => onChoose(r.path)}
            style={{ ...choiceButton(on), padding: '7px 14px', borderRadius: 9, fontSize: 13 }}
          >
            {r.name}
          </button>
        );
      })}
    </div>
  );
}

export function statusText({ loading, total, measuring, folders }) {
  if (loading) return 'Reading…';
  const sum = `${formatBytes(total)}${measuring ? '+ · measuring, sorts when done' : ' in this folder'}`;
  return `${sum} · ${folders} folder${plural(folders)}`;
}

export function NavRow({ history, crumbs, status, onBack, onForward, onCrumb }) {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, marginTop: 20, flexWrap: 'wrap' }}>
      <HistoryArrow dir="back" enabled={canGoBack(history)} onClick={onBack} />
      <HistoryArrow dir="forward" enabled={canGoForward(history)} onClick={onForward} />
      <div data-testid="space-crumbs" style={{ display: 'flex', alignItems: 'center', gap: 6, flexWrap: 'wrap', minWidth: 0, marginInlineStart: 6 }}>
        {crumbs.map((c, i) => {
          const last = i === crumbs.length - 1;
          return (
            <span key={`${i}:${c.path}`} style={{ display: 'flex', alignItems: 'center', gap: 6, minWidth: 0 }}>
              {i > 0 ? <span style={{ color: 'var(--text-3)' }}>›</span> : null}
              {last ? (
                <span style={{ fontSize: 13.5, fontWeight: 600, color: 'var(--text-1)' }}>{c.label}</span>
              ) : (
                <button
                  type="button"
                  onClick={() => onCrumb(c.path)}
                  style={{ background: 'none', border: 'none', padding: 0, fontSize: 13.5, fontWeight: 600, color: 'var(--accent-text)', cursor: 'pointer' }}
                >
                  {c.label}
                </button>
              )}
            </span>
          );
        })}
      </div>
      <span style={{ flex: 1 }} />
      <span style={{ fontSize: 12.5, color: 'var(--text-3)' }} data-testid="space-status">
        {status}
      </span>
    </div>
  );
}

export function TopBar({ top, rest, measuring, onPick }) {
  const titleOf = (e, withSize) =>
    `${e.is_dir ? 'Open' : 'Find'} ${e.name}${e.is_dir ? '' : ' below'}${withSize ? `, ${formatBytes(e.size)}` : ''}`;
  return (
    <div style={{ marginTop: 22 }}>
      <div style={{ display: 'flex', height: 44, gap: 3, borderRadius: 10, overflow: 'hidden' }} data-testid="space-bar">
        {top.map((e, i) => (
          <button
            key={e.path}
            type="button"
            title={titleOf(e, true)}
            aria-label={titleOf(e, true)}
            onClick={() => onPick(e)}
            style={{ flex: `${e.size} 1 0`, minWidth: 0, border: 'none', padding: 0, background: spaceColor(i), cursor: 'pointer' }}
          />
        ))}
        {rest > 0 ? (
          <div
            title={`${formatBytes(rest)} ${measuring ? 'still being measured' : 'in everything else'}`}
            style={{ flex: `${rest} 1 0`, minWidth: 0, background: 'var(--track)' }}
          />
        ) : null}
      </div>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: '6px 16px', marginTop: 12 }}>
        {top.map((e, i) => (
          <button
            key={e.path}
            type="button"
            title={titleOf(e, false)}
            onClick={() => onPick(e)}
            style={{
              display: 'flex',
              alignItems: 'center',
              gap: 6,
              background: 'none',
              border: 'none',
              padding: 0,
              fontSize: 12.5,
              color: 'var(--text-1)',
              cursor: 'pointer',
              minWidth: 0,
            }}
          >
            <span style={{ width: 9, height: 9, borderRadius: 2, background: spaceColor(i), flexShrink: 0 }} />
            <span style={{ ...nameText, maxWidth: 220 }}>{e.name}</span>
            {isHidden(e.name) ? <span style={{ fontSize: 10.5, color: 'var(--text-3)' }}>hidden</span> : null}
            <span style={{ color: 'var(--text-3)' }}>{formatBytes(e.size)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

