// The Documents screen's rules: its tabs, the kind a file's name tells, and
// the rows of each tab from the duplicate report and the listings, with the
// note each row carries and the two figures of its size.
import { formatBytes } from '../../format.js';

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
  { value: 'large', label: 'Large Files' },
  { value: 'dupes', label: 'Duplicates' },
  { value: 'downloads', label: 'Downloads' },
  { value: 'apps', label: 'Unsupported Apps' },
  { value: 'browser', label: 'File Browser' },
]);

// A name without a dot is looked up whole.
export function fileKind(name) {
  const ext = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return KIND_BY_EXTENSION.get(ext) ?? 'Other';
}

// A group whose names are all one file on disk (hard links) says so on every row.
const SHARED_NOTE = 'These names share one copy on disk; removing one frees nothing';

const dupNote = (f, shared) => {
  if (shared) return SHARED_NOTE;
  return f.keep ? 'Newest copy, kept' : 'Duplicate copy';
};

// A row's `size` is what it shows (a sparse disk image by its length), `onDisk` the room it
// takes, which is what removing it gives back.
const onDiskOf = (f) => f.on_disk ?? f.size;

const dupRow = (f, shared = false) => ({
  path: f.path,
  name: f.name,
  size: f.size,
  onDisk: onDiskOf(f),
  when: f.modified_ms,
  note: dupNote(f, shared),
  kept: f.keep,
});

const docRow = (f) => ({ path: f.path, name: f.name, size: f.size, onDisk: onDiskOf(f), when: f.last_used_ms, note: f.note });

// The size a row shows: a file that takes less than half its length on disk shows both
// ("4.0 GB, 0 B on disk"); `onDisk` is null for any other.
export function sizeFigures(row) {
  const shown = formatBytes(row.size);
  return row.onDisk * 2 < row.size ? { shown, onDisk: `${formatBytes(row.onDisk)} on disk` } : { shown, onDisk: null };
}

// The space the rows take, which removing them gives back.
export const roomOf = (rows) => rows.reduce((sum, r) => sum + r.onDisk, 0);

// The rows of a tab, or null while its list has not arrived.
export function tabRows(tab, dupes, downloads, apps) {
  switch (tab) {
    case 'large': {
      if (!dupes) return null;
      // A large file has a copy to be kept or not only when it is one of a group of duplicates.
      const copies = new Map(dupes.groups.flatMap((g) => g.files.map((f) => [f.path, dupRow(f, g.shared)])));
      return dupes.large.map((f) => ({ ...dupRow(f), note: copies.get(f.path)?.note ?? '' }));
    }
    case 'dupes':
      return dupes ? dupes.groups.flatMap((g) => g.files.map((f) => dupRow(f, g.shared))) : null;
    case 'downloads':
      return downloads ? downloads.map(docRow) : null;
    case 'apps':
      return apps ? apps.map(docRow) : null;
    default:
      return [];
  }
}

// What a removal is handed: the fields the clean reads, the size being the room it gives back.
export const record = (row) => ({ path: row.path, name: row.name, size: row.onDisk });

// What a removal of duplicates is handed: each ticked copy with the copies of its group that
// stay, by path and by which file the finder found there, so that the clean takes it only
// while one of them is still there. A group with every copy ticked names none: the dialog
// has said that every copy goes.
export function withKeptCopies(dupes, ticks, records) {
  const keepsOf = new Map();
  for (const g of dupes ? dupes.groups : []) {
    const keeps = g.files.filter((f) => !ticks.has(f.path)).map((f) => ({ path: f.path, id: String(f.id ?? '') }));
    if (keeps.length === 0) continue;
    for (const f of g.files) if (ticks.has(f.path)) keepsOf.set(f.path, keeps);
  }
  return records.map((r) => (keepsOf.has(r.path) ? { ...r, keeps: keepsOf.get(r.path) } : r));
}

// The duplicate groups of which every copy is ticked: the names of their files.
export function everyCopyTicked(dupes, ticks) {
  const groups = dupes ? dupes.groups : [];
  return groups.filter((g) => !g.shared && g.files.length > 0 && g.files.every((f) => ticks.has(f.path))).map((g) => g.files[0].name);
}
