// The user's own files in five tabs: large files and duplicates from the
// store's report, the Downloads folder, Intel-only apps, and a way to the
// space map. Ticked files go to the window shell's confirmation; nothing is
// removed here.
import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import { CheckBox } from '../components/Tick.jsx';
import IconTile from '../components/IconTile.jsx';
import PathTooltip from '../components/PathTooltip.jsx';
import SelectionFooter, { SelectedCount } from '../components/SelectionFooter.jsx';
import ToggleRow from '../components/ToggleRow.jsx';
import { useLatestCall } from '../components/useLatestCall.js';
import { formatLocale } from '../appearance.js';
import { formatBytes, tildePath } from '../format.js';
import { card, filled, linkButton, screenSubtitle, screenTitle, sectionLabel, toolButton } from '../styles.js';
import { removedSince } from '../store/selection.js';
import { shownPath } from '../wirePath.js';
import { ellipsis, rowLabels, sizeOf, toggledIn, totalSize } from './common.js';
import { hasPutBack } from '../platform.js';

export const FILE_KINDS = Object.freeze({
  Videos: ['mp4', 'mov', 'mkv', 'avi', 'webm', 'm4v'],
  Photos: ['jpg', 'jpeg', 'png', 'heic', 'gif', 'tiff', 'raw', 'webp', 'psd'],
  Music: ['mp3', 'm4a', 'wav', 'flac', 'aiff', 'aac'],
  Archives: ['zip', 'tar', 'gz', 'tgz', 'rar', '7z', 'xz', 'bz2'],
  'Disk images': ['dmg', 'iso', 'pkg', 'img'],
  Documents: ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'md', 'key', 'pages', 'numbers', 'csv'],
  'Code & data': ['json', 'js', 'ts', 'py', 'ipynb', 'sql', 'db', 'sqlite'],
});

const KIND_BY_EXTENSION = new Map(
  Object.entries(FILE_KINDS).flatMap(([kind, extensions]) => extensions.map((ext) => [ext, kind])),
);

export const DOCUMENT_TABS = Object.freeze([
  { id: 'large', label: 'Large Files' },
  { id: 'dupes', label: 'Duplicates' },
  { id: 'downloads', label: 'Downloads' },
  { id: 'apps', label: 'Unsupported Apps' },
  { id: 'browser', label: 'File Browser' },
]);

// A name without a dot is looked up whole.
export function fileKind(name) {
  const text = String(name ?? '');
  const ext = text.slice(text.lastIndexOf('.') + 1).toLowerCase();
  return KIND_BY_EXTENSION.get(ext) ?? 'Other';
}

export function formatWhen(ms) {
  const v = Number(ms);
  if (!Number.isFinite(v) || v <= 0) return '—';
  return new Intl.DateTimeFormat(formatLocale(), { day: 'numeric', month: 'short', year: 'numeric' }).format(new Date(v));
}

const list = (v) => (Array.isArray(v) ? v : []);

// A group whose names are all one file on disk (hard links) says so on every row.
const SHARED_NOTE = 'These names share one copy on disk; removing one frees nothing';

const dupNote = (f, shared) => {
  if (shared) return SHARED_NOTE;
  return f.keep === true ? 'Newest copy, kept' : 'Duplicate copy';
};

const dupRow = (f, shared = false) => ({
  path: f.path,
  name: f.name,
  size: sizeOf(f),
  when: f.modified_ms,
  note: dupNote(f, shared),
  kept: f.keep === true,
});

const docRow = (f) => ({ path: f.path, name: f.name, size: sizeOf(f), when: f.last_used_ms, note: f.note ?? '' });

// The rows of a tab, or null while its list has not arrived.
export function tabRows(tab, dupes, downloads, apps) {
  switch (tab) {
    case 'large': {
      if (!dupes) return null;
      // A large file has a copy to be kept or not only when it is one of a group of duplicates.
      const copies = new Map(list(dupes.groups).flatMap((g) => list(g?.files).map((f) => [f.path, dupRow(f, g?.shared === true)])));
      return list(dupes.large).map((f) => ({ ...dupRow(f), note: copies.get(f.path)?.note ?? '' }));
    }
    case 'dupes':
      return dupes ? list(dupes.groups).flatMap((g) => list(g?.files).map((f) => dupRow(f, g?.shared === true))) : null;
    case 'downloads':
      return downloads ? downloads.map(docRow) : null;
    case 'apps':
      return apps ? apps.map(docRow) : null;
    default:
      return [];
  }
}

const record = (row) => ({ path: row.path, name: row.name, size: row.size });

// A listing asked once per showing, when its tab is first opened: its rows
// (null while it has not arrived) and the sentence of a listing that failed,
// which is shown instead of any rows. A call that fails may be asked again when
// the tab is opened again. What any clean removed after it was asked for
// leaves it.
function useListing(wanted, ask, s) {
  const [listing, setListing] = useState(null);
  const [failure, setFailure] = useState({ wanted: false, text: '' });
  const asking = useLatestCall();
  const ends = useRef(s.cleanEnds);
  ends.current = s.cleanEnds;
  useEffect(() => {
    if (!wanted || listing !== null || asking.busy()) return;
    const at = ends.current;
    asking.call(
      ask,
      (answer) => setListing({ rows: answer, at }),
      (reason) => setFailure({ wanted: true, text: String(reason ?? '') }),
    );
  }, [wanted, listing, ask, asking]);
  // Leaving the tab lets the next visit ask again.
  useEffect(() => {
    if (!wanted) setFailure((prev) => (prev.wanted ? { wanted: false, text: '' } : prev));
  }, [wanted]);
  const error = wanted && failure.wanted ? failure.text : '';
  if (listing === null) return { rows: null, error };
  const removed = removedSince(s, listing.at);
  return { rows: removed.size === 0 ? listing.rows : listing.rows.filter((r) => !removed.has(r.path)), error };
}

// The duplicate groups of which every copy is ticked: the names of their files.
export function everyCopyTicked(dupes, ticks) {
  const groups = dupes ? list(dupes.groups) : [];
  return groups
    .filter((g) => g?.shared !== true && list(g?.files).length > 0 && list(g.files).every((f) => ticks.has(f.path)))
    .map((g) => g.files[0].name);
}

const askDownloads = () => api.scanDownloadsAll();
const askApps = () => api.scanUnsupportedApps();

function Header({ total }) {
  return (
    <div style={{ display: 'flex', alignItems: 'flex-start', gap: 14 }}>
      <IconTile name="duplicates" size={38} radius={10} iconSize={20} color="var(--accent)" background="var(--accent-soft)" />
      <div style={{ minWidth: 0 }}>
        <h1 style={screenTitle}>
          Documents
          {total > 0 ? (
            <span style={{ color: 'var(--text-3)', fontWeight: 400 }} data-testid="documents-total">
              {` · ${formatBytes(total)}`}
            </span>
          ) : null}
        </h1>
        <p style={screenSubtitle}>
          Sort through your own files and remove what you no longer need. Everything you select moves to the Trash, so
          {hasPutBack() ? ' Finder can put it back anytime.' : ' you can take it back out anytime.'}
        </p>
      </div>
    </div>
  );
}

function TabBar({ tab, onChoose }) {
  return (
    <div role="tablist" style={{ ...card, display: 'flex', flexWrap: 'wrap', gap: 4, padding: 4, marginTop: 22 }}>
      {DOCUMENT_TABS.map((t) => {
        const on = t.id === tab;
        return (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={on}
            onClick={() => onChoose(t.id)}
            style={{
              flex: '1 1 0',
              minWidth: 120,
              padding: '8px 12px',
              borderRadius: 10,
              border: 'none',
              background: on ? 'var(--accent-fill)' : 'transparent',
              color: on ? '#fff' : 'var(--text-2)',
              fontSize: 13,
              fontWeight: 600,
              cursor: 'pointer',
            }}
          >
            {t.label}
          </button>
        );
      })}
    </div>
  );
}

function BrowserCard({ onOpen }) {
  return (
    <div style={{ ...card, marginTop: 18, padding: '20px 22px', fontSize: 14, lineHeight: 1.5 }}>
      <div>
        Browse every folder on this Mac, including external drives, in the{' '}
        <button type="button" style={{ ...linkButton, fontSize: 14, padding: 0 }} onClick={onOpen}>
          Space map →
        </button>
      </div>
      <div style={{ color: 'var(--text-3)', fontSize: 13, marginTop: 6 }}>
        It already does exactly this, with folder sizes and a safety lock on anything macOS needs, so Documents links to
        it rather than shipping a second browser.
      </div>
    </div>
  );
}

const headCell = sectionLabel;

function HeaderRow() {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '10px 16px', borderBottom: '1px solid var(--sep)' }}>
      <span style={{ width: 18, flexShrink: 0 }} />
      <span style={{ ...headCell, flex: 1 }}>Name</span>
      <span style={{ ...headCell, width: 110, flexShrink: 0 }}>Kind</span>
      <span style={{ ...headCell, width: 110, flexShrink: 0 }}>Last Accessed</span>
      <span style={{ ...headCell, width: 80, flexShrink: 0, textAlign: 'end' }}>Size</span>
    </div>
  );
}

function FileRow({ row, label, first, ticked, onToggle }) {
  return (
    <ToggleRow
      checked={ticked}
      label={label}
      onToggle={onToggle}
      data-testid="document-row"
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '10px 16px',
        borderTop: first ? 'none' : '1px solid var(--sep)',
        background: ticked ? 'var(--accent-soft)' : 'transparent',
        cursor: 'pointer',
      }}
    >
      <CheckBox checked={ticked} size={18} radius={5} />
      <PathTooltip path={row.path}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ fontSize: 13.5, fontWeight: 600, ...ellipsis }}>{row.name}</div>
          <div style={{ fontSize: 11.5, color: 'var(--text-3)', marginTop: 2, ...ellipsis }}>
            {row.note ? `${row.note} · ` : ''}
            {shownPath(tildePath(row.path))}
          </div>
        </div>
      </PathTooltip>
      <span style={{ width: 110, flexShrink: 0, fontSize: 12.5, color: 'var(--text-2)' }}>{fileKind(row.name)}</span>
      <span style={{ width: 110, flexShrink: 0, fontSize: 12.5, color: 'var(--text-2)' }}>{formatWhen(row.when)}</span>
      <span style={{ width: 80, flexShrink: 0, fontSize: 13, fontWeight: 600, textAlign: 'end' }}>{formatBytes(row.size)}</span>
    </ToggleRow>
  );
}

function ListCard({ tab, rows, error = '', ticks, onToggle }) {
  const line = (text) => (
    <div style={{ padding: '28px 16px', textAlign: 'center', fontSize: 13.5, color: 'var(--text-3)' }}>{text}</div>
  );
  let body;
  if (error) body = <div role="alert">{line(error)}</div>;
  else if (rows === null) body = line('Scanning…');
  else if (rows.length === 0)
    body = line(
      tab === 'apps' ? 'Every app here runs natively on Apple Silicon. Nothing to flag.' : 'Nothing found in this view.',
    );
  else {
    const labelOf = rowLabels(rows);
    body = rows.map((row, i) => (
      <FileRow
        key={`${i}:${row.path}`}
        row={row}
        label={labelOf(row)}
        first={i === 0}
        ticked={ticks.has(row.path)}
        onToggle={() => onToggle(row.path)}
      />
    ));
  }
  return (
    <div style={{ ...card, marginTop: 18, overflow: 'hidden' }}>
      <HeaderRow />
      {body}
    </div>
  );
}

const footButton = { ...toolButton, padding: '9px 18px', borderRadius: 10, fontSize: 13.5 };

function Footer({ rows, ticked, allTicked, onSelectAll, onTrash, onDelete }) {
  const any = ticked.length > 0;
  const off = { color: 'var(--text-3)', cursor: 'default' };
  return (
    <SelectionFooter style={{ marginTop: 18, gap: 14, flexWrap: 'wrap' }}>
      <button
        type="button"
        disabled={rows === null || rows.length === 0}
        onClick={onSelectAll}
        style={{ ...footButton, border: '1px solid var(--sep-strong)', background: 'transparent', color: 'var(--text-1)' }}
      >
        {allTicked ? 'Deselect all' : 'Select all'}
      </button>
      <SelectedCount count={ticked.length} bytes={totalSize(ticked)} data-testid="documents-selected" />
      <span style={{ flex: 1 }} />
      <button
        type="button"
        disabled={!any}
        onClick={onDelete}
        style={{
          ...footButton,
          border: '1px solid var(--sep-strong)',
          background: 'transparent',
          color: 'var(--red-text)',
          ...(any ? null : off),
        }}
      >
        Delete Permanently
      </button>
      <button
        type="button"
        disabled={!any}
        onClick={onTrash}
        style={{ ...footButton, ...filled(any) }}
      >
        Move to Trash
      </button>
    </SelectionFooter>
  );
}

export default function DocumentsScreen({ store, onTrash, onDelete }) {
  const { s } = store;
  const [tab, setTab] = useState('large');
  const [ticks, setTicks] = useState(() => new Set());
  const dupes = s.dupes && typeof s.dupes === 'object' ? s.dupes : null;
  const downloads = useListing(tab === 'downloads', askDownloads, s);
  const apps = useListing(tab === 'apps', askApps, s);
  const listingError = tab === 'downloads' ? downloads.error : tab === 'apps' ? apps.error : '';

  // No report yet: ask for one. Strict mode's second run asks nothing new.
  const searched = useRef(false);
  useEffect(() => {
    if (dupes !== null || searched.current) return;
    searched.current = true;
    api.startDuplicatesScan().catch(() => {
      searched.current = false;
    });
  }, [dupes]);

  const rows = listingError ? [] : tabRows(tab, dupes, downloads.rows, apps.rows);
  const shown = rows ?? [];
  const ticked = shown.filter((r) => ticks.has(r.path));
  // "Select all" of the duplicates takes every copy but the one each group keeps;
  // a kept copy goes only when the user ticks it.
  const selectable = tab === 'dupes' ? shown.filter((r) => !r.kept) : shown;
  const allTicked = selectable.length > 0 && selectable.every((r) => ticks.has(r.path));
  // Ticks of other tabs are not sent, so only this tab's groups count.
  const everyCopyOf = tab === 'dupes' ? everyCopyTicked(dupes, ticks) : [];

  const toggle = (path) => setTicks((prev) => toggledIn(prev, path));

  const selectAll = () =>
    setTicks((prev) => {
      const next = new Set(prev);
      if (allTicked) for (const r of shown) next.delete(r.path);
      else for (const r of selectable) next.add(r.path);
      return next;
    });

  return (
    <div style={{ minHeight: '100%', display: 'flex', flexDirection: 'column', animation: 'vl-fade 0.3s ease-out' }}>
      <div style={{ flex: 1, padding: '36px 44px 0' }}>
        <Header total={totalSize(shown)} />
        <TabBar tab={tab} onChoose={setTab} />
        {tab === 'browser' ? (
          <BrowserCard onOpen={() => store.go('spacemap')} />
        ) : (
          <ListCard tab={tab} rows={rows} error={listingError} ticks={ticks} onToggle={toggle} />
        )}
      </div>
      {tab === 'browser' ? (
        <div style={{ height: 44 }} />
      ) : (
        <Footer
          rows={rows}
          ticked={ticked}
          allTicked={allTicked}
          onSelectAll={selectAll}
          onTrash={() => onTrash(ticked.map(record), { everyCopyOf })}
          onDelete={() => onDelete(ticked.map(record), { everyCopyOf })}
        />
      )}
    </div>
  );
}
