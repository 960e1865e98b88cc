// Any folder of the Mac one level at a time, largest first, with folder sizes
// measured while the user looks. Ticked entries go to the window shell's
// confirmation and on to the Trash; locked ones can be opened, never ticked.
import { useEffect, useRef, useState } from 'react';
import { api, subscribeAll } from '../api.js';
import Icon from '../components/Icon.jsx';
import PathTooltip from '../components/PathTooltip.jsx';
import ToggleRow from '../components/ToggleRow.jsx';
import { useMounted } from '../components/useMounted.js';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { formatBytes } from '../format.js';
import { commandKey } from '../platform.js';
import { contains } from '../store/paths.js';
import { removedSince } from '../store/selection.js';
import { card, linkButton, primaryButton, screenSubtitle, screenTitle } from '../styles.js';
import { ellipsis, plural, toggledIn } from './common.js';
import {
  applyListing,
  applySize,
  canGoBack,
  canGoForward,
  cssEscape,
  emptyHistory,
  emptySizes,
  historyBack,
  historyCurrent,
  historyForward,
  historyPush,
  listingFailed,
  newHistory,
  spaceCrumbs,
} from './spacemap.js';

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
export const FILE_ROWS = 25;
export const TOP_ENTRIES = 8;
export const FLASH_MS = 1600;

const SUBTITLE =
  `Every file and folder on your Mac and any drive attached to it, largest first. Tick anything to move it to the Trash. You confirm first, and Finder can put it back. Only macOS's own files are locked. Folder sizes are measured while you look, so a total marked \u201c+\u201d is still counting. Names beginning with a dot show a HIDDEN badge: Finder does not display them, which is why browsing never finds them.`;

const isHidden = (name) => name.startsWith('.');

// Names keep room below the line: an underscore must not be cut off.
const nameText = { ...ellipsis, lineHeight: 1.4 };

const reasonText = (reason) => (typeof reason === 'string' ? reason : String(reason?.message ?? reason ?? ''));

// The places: only those with a path to start from.
const placesOf = (answer = []) => answer.filter((r) => typeof r?.path === 'string' && r.path !== '' && typeof r.name === 'string');

export function SpaceSectionLabel({ children }) {
  return (
    <div
      style={{
        fontSize: 12,
        fontWeight: 600,
        color: 'var(--text-3)',
        letterSpacing: '0.04em',
        textTransform: 'uppercase',
        marginTop: 26,
        marginBottom: 12,
      }}
    >
      {children}
    </div>
  );
}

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

// An entry is locked either as part of macOS or because it lies in a folder
// the user protects (Settings → Protected items): each says which.
export function lockOf(entry, whitelist) {
  if (!entry.locked) return null;
  const own = Array.isArray(whitelist) && whitelist.some((w) => typeof w === 'string' && w !== '' && contains(w, entry.path));
  return own
    ? { chip: 'Protected by you', title: 'You protect this folder in Settings, so Quvel will not remove it' }
    : { chip: 'macOS, locked', title: 'macOS system file, cannot be removed' };
}

function LockedChip({ lock }) {
  return (
    <span
      data-testid="locked-chip"
      style={{
        fontSize: 11,
        fontWeight: 600,
        padding: '2px 7px',
        borderRadius: 6,
        background: 'var(--red-soft)',
        color: 'var(--red-text)',
        flexShrink: 0,
        whiteSpace: 'nowrap',
      }}
    >
      {lock.chip}
    </span>
  );
}

// The rows past a list's cap: how many, how large, and a way to see them.
function MoreRow({ hidden, onShow }) {
  return (
    <div
      data-testid="space-more"
      style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '11px 16px', borderTop: '1px solid var(--sep)', fontSize: 12.5, color: 'var(--text-3)' }}
    >
      <span style={{ flex: 1 }}>{`and ${hidden.length} more · ${formatBytes(hidden.reduce((sum, e) => sum + e.size, 0))}`}</span>
      <button type="button" onClick={onShow} style={{ ...linkButton, fontSize: 12.5 }}>
        Show all
      </button>
    </div>
  );
}

export function SpaceFolderList({ dirs, sel, onToggle, onOpen, whitelist = [], all = false, onShowAll }) {
  if (dirs.length === 0) return null;
  const shown = all ? dirs : dirs.slice(0, FOLDER_ROWS);
  const hidden = dirs.slice(shown.length);
  const largest = Math.max(1, ...shown.map((d) => d.size));
  return (
    <>
      <SpaceSectionLabel>Folders · click a name to look inside, tick it to move it to the Trash</SpaceSectionLabel>
      <div style={{ ...card, overflow: 'hidden' }}>
        {shown.map((d, i) => {
          const ticked = sel(d);
          const color = spaceColor(i);
          const lock = lockOf(d, whitelist);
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
        {hidden.length > 0 ? <MoreRow hidden={hidden} onShow={onShowAll} /> : null}
      </div>
    </>
  );
}

export function SpaceFileList({ files, sel, onToggle, flash, whitelist = [], all = false, onShowAll }) {
  if (files.length === 0) return null;
  const shown = all ? files : files.slice(0, FILE_ROWS);
  const hidden = files.slice(shown.length);
  return (
    <>
      <SpaceSectionLabel>Files here · tick one to move it to the Trash</SpaceSectionLabel>
      <div style={{ ...card, overflow: 'hidden' }}>
        {shown.map((f, i) => {
          const ticked = sel(f);
          const lock = lockOf(f, whitelist);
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
        {hidden.length > 0 ? <MoreRow hidden={hidden} onShow={onShowAll} /> : null}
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

function Places({ roots, root, onChoose }) {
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
            style={{
              padding: '7px 14px',
              borderRadius: 9,
              fontSize: 13,
              fontWeight: 600,
              cursor: 'pointer',
              background: on ? 'var(--accent)' : 'var(--bg-card)',
              color: on ? '#fff' : 'var(--text-1)',
              border: on ? '1px solid var(--accent)' : '1px solid var(--sep)',
            }}
          >
            {r.name}
          </button>
        );
      })}
    </div>
  );
}

function statusText({ loading, total, measuring, folders }) {
  if (loading) return 'Reading…';
  const sum = `${formatBytes(total)}${measuring ? '+ · measuring, sorts when done' : ' in this folder'}`;
  return `${sum} · ${folders} folder${plural(folders)}`;
}

function NavRow({ history, crumbs, status, onBack, onForward, onCrumb }) {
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
                  style={{ background: 'none', border: 'none', padding: 0, fontSize: 13.5, fontWeight: 600, color: 'var(--accent)', cursor: 'pointer' }}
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

function TopBar({ top, rest, measuring, onPick }) {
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

function Footer({ ticked, tickedBytes, onReview }) {
  const n = ticked.length;
  return (
    <div
      style={{
        position: 'sticky',
        bottom: 0,
        padding: '14px 44px',
        background: 'var(--bg-page)',
        borderTop: '1px solid var(--sep)',
        display: 'flex',
        alignItems: 'center',
        gap: 16,
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 12, color: 'var(--text-3)' }}>Selected · goes to Trash, recoverable</div>
        <div style={{ fontSize: 17, fontWeight: 700, marginTop: 2 }} data-testid="space-selected">
          {n === 0 ? 'Nothing selected' : `${formatBytes(tickedBytes)} · ${n} item${plural(n)}`}
        </div>
      </div>
      <button
        type="button"
        disabled={n === 0}
        onClick={onReview}
        style={{ ...primaryButton, opacity: n === 0 ? 0.5 : 1, cursor: n === 0 ? 'default' : 'pointer' }}
      >
        Review &amp; Remove
      </button>
    </div>
  );
}

export default function SpaceMapScreen({ store, home = '', onTrash }) {
  const cleanEnds = store?.s?.cleanEnds ?? 0;
  const [folder, setFolder] = useState(home);
  const [history, setHistory] = useState(() => (home ? newHistory(home) : emptyHistory()));
  const [root, setRoot] = useState(home);
  const [sizes, setSizes] = useState(emptySizes);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [ticks, setTicks] = useState(() => new Set());
  const [flashed, setFlashed] = useState(null);
  const roots = placesOf(useLatestAnswer(() => api.spaceRoots()).value);
  const settings = useLatestAnswer(() => api.getSettings()).value;
  const whitelist = Array.isArray(settings?.whitelist) ? settings.whitelist : [];
  // Lists shown past their caps, for the folder on screen only.
  const [showAll, setShowAll] = useState({ folder: null, dirs: false, files: false });
  // The count of clean ends when the listing on screen was asked for.
  const listedAt = useRef(cleanEnds);
  const endsNow = useRef(cleanEnds);
  endsNow.current = cleanEnds;

  const mounted = useMounted();
  // Only the latest listing call counts; `waiting` while it is on its way.
  const latestCall = useRef(0);
  const waiting = useRef(false);
  const flashes = useRef({ count: 0, timers: new Set(), frames: new Set() });

  const loadFolder = (path, record = true) => {
    const call = ++latestCall.current;
    const at = endsNow.current;
    waiting.current = true;
    setLoading(true);
    setError('');
    const mine = () => mounted.current && call === latestCall.current;
    api.listSpace(path).then(
      (answer) => {
        if (!mine()) return;
        waiting.current = false;
        listedAt.current = at;
        // Another folder starts with its lists capped again.
        setShowAll((prev) => (prev.folder === path ? prev : { folder: null, dirs: false, files: false }));
        setSizes((prev) => applyListing(prev, answer));
        setFolder(path);
        if (record) setHistory((prev) => historyPush(prev, path));
        setLoading(false);
      },
      (reason) => {
        if (!mine()) return;
        waiting.current = false;
        setSizes(listingFailed);
        setError(reasonText(reason));
        setLoading(false);
      },
    );
  };

  useEffect(() => {
    const cleanup = subscribeAll([
      api.onSpaceSize((update) => {
        const w = waiting.current;
        setSizes((prev) => applySize(prev, update, w));
      }),
    ]);
    const f = flashes.current;
    return () => {
      cleanup();
      for (const t of f.timers) clearTimeout(t);
      for (const r of f.frames) cancelAnimationFrame(r);
      f.timers.clear();
      f.frames.clear();
    };
  }, []);

  // The walk starts in the home folder as soon as it is known.
  const startedIn = useRef(null);
  useEffect(() => {
    if (!home || startedIn.current === home) return;
    startedIn.current = home;
    if (history.entries.length === 0) {
      setHistory(newHistory(home));
      setRoot((prev) => prev || home);
    }
    loadFolder(home);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [home]);

  // After any clean, wherever it was started, the folder is read again.
  const seenEnds = useRef(cleanEnds);
  useEffect(() => {
    if (seenEnds.current === cleanEnds) return;
    seenEnds.current = cleanEnds;
    setTicks(new Set());
    if (folder) loadFolder(folder, false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cleanEnds]);

  const goBack = () => {
    if (!canGoBack(history)) return;
    const h = historyBack(history);
    setHistory(h);
    loadFolder(historyCurrent(h), false);
  };

  const goForward = () => {
    if (!canGoForward(history)) return;
    const h = historyForward(history);
    setHistory(h);
    loadFolder(historyCurrent(h), false);
  };

  const keys = useRef(null);
  keys.current = { goBack, goForward };
  useEffect(() => {
    const onKey = (e) => {
      if (!commandKey(e) || (e.key !== '[' && e.key !== ']')) return;
      e.preventDefault();
      if (e.key === '[') keys.current.goBack();
      else keys.current.goForward();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const choosePlace = (path) => {
    setRoot(path);
    setHistory(newHistory(path));
    setTicks(new Set());
    loadFolder(path);
  };

  const toggle = (path) => setTicks((prev) => toggledIn(prev, path));

  const flash = (path) => {
    const f = flashes.current;
    const n = ++f.count;
    setFlashed(path);
    const frame = requestAnimationFrame(() => {
      f.frames.delete(frame);
      document.querySelector(`[data-path="${cssEscape(path)}"]`)?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    });
    f.frames.add(frame);
    const timer = setTimeout(() => {
      f.timers.delete(timer);
      if (f.count === n) setFlashed(null);
    }, FLASH_MS);
    f.timers.add(timer);
  };

  // Until the folder is read again after a clean, what it removed is not shown.
  const removed = removedSince(store?.s ?? {}, listedAt.current);
  const entries = (sizes.listing?.entries ?? []).filter((e) => !removed.has(e.path));
  const expanded = showAll.folder === folder ? showAll : { dirs: false, files: false };
  const showAllOf = (list) => setShowAll({ ...expanded, folder, [list]: true });
  const folders = entries.filter((e) => e.is_dir);
  const files = entries.filter((e) => !e.is_dir);
  const total = entries.reduce((sum, e) => sum + e.size, 0);
  const measuring = entries.some((e) => e.sizing);
  const isTicked = (e) => ticks.has(e.path) && !e.locked;
  const ticked = entries.filter(isTicked);
  const tickedBytes = ticked.reduce((sum, e) => sum + e.size, 0);
  const top = [...entries].sort((a, b) => b.size - a.size).slice(0, TOP_ENTRIES);
  const rest = Math.max(0, total - top.reduce((sum, e) => sum + e.size, 0));
  const rootName = roots.find((r) => r.path === root)?.name ?? 'Home';
  // A file picked in the bar is found below even when it lies past the list's cap.
  const pick = (e) => {
    if (e.is_dir) return loadFolder(e.path);
    if (!expanded.files && files.findIndex((f) => f.path === e.path) >= FILE_ROWS) showAllOf('files');
    return flash(e.path);
  };
  const crumbs = spaceCrumbs(root, rootName, folder);

  return (
    <div style={{ minHeight: '100%', display: 'flex', flexDirection: 'column' }}>
      <div style={{ flex: 1, padding: '32px 44px 40px', width: '100%', maxWidth: 820 + 88, animation: 'vl-fade 0.3s ease-out' }}>
        <h1 style={screenTitle}>Space map</h1>
        <p style={screenSubtitle}>{SUBTITLE}</p>
        <Places roots={roots} root={root} onChoose={choosePlace} />
        <NavRow
          history={history}
          crumbs={crumbs}
          status={statusText({ loading, total, measuring, folders: folders.length })}
          onBack={goBack}
          onForward={goForward}
          onCrumb={(path) => loadFolder(path)}
        />
        {error ? (
          <p role="alert" style={{ fontSize: 13, fontWeight: 600, color: 'var(--amber-text)', marginTop: 12 }}>
            {error}
          </p>
        ) : null}
        {total > 0 ? (
          <TopBar top={top} rest={rest} measuring={measuring} onPick={pick} />
        ) : null}
        <SpaceFolderList
          dirs={folders}
          sel={isTicked}
          onToggle={toggle}
          onOpen={(path) => loadFolder(path)}
          whitelist={whitelist}
          all={expanded.dirs}
          onShowAll={() => showAllOf('dirs')}
        />
        <SpaceFileList
          files={files}
          sel={isTicked}
          onToggle={toggle}
          flash={flashed}
          whitelist={whitelist}
          all={expanded.files}
          onShowAll={() => showAllOf('files')}
        />
      </div>
      <Footer
        ticked={ticked}
        tickedBytes={tickedBytes}
        onReview={() => onTrash(ticked.map((e) => ({ path: e.path, name: e.name, size: e.sizing ? 0 : e.size })))}
      />
    </div>
  );
}
