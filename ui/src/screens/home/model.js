// The overview's rules over its figures, kept apart from drawing: the status
// card's sentence, the last clean's notice, the disk donut's segments, the
// five health rows and the facts about the Mac.
import { pressureLevel } from '../../components/pressure.js';
import { formatBytes, formatRate, timeAgo } from '../../format.js';
import { hasPutBack } from '../../platform.js';
import { describeRemoval } from '../../removals.js';
import { totalSize } from '../common.js';

export const RECENT_CLEAN_MS = 300_000;
const HEAVY_NETWORK = 2_000_000;

const itemCount = (n) => `${n} item${n === 1 ? '' : 's'}`;

// The status card's sentence, once `amount` is known (null until the settings say whether
// the Trash is part of the clean: a scan that found only Trash items must not read as tidy
// in the meantime). Nothing to clean reads as tidy only once a scan has finished: while one
// runs, its sources are still coming in. `items` are what the amount counts: those already in
// the Trash are deleted for good, and are no caches that rebuild.
export function statusSentence(s, amount, items = []) {
  if (amount === null) return '\u00a0';
  if (s.cleanedSinceScan) {
    return `You now have ${formatBytes(s.disk.free_bytes)} free. Scan again whenever you want to see what has built up since.`;
  }
  if (amount === 0) return s.scanDoneAt == null ? '\u00a0' : 'Nothing safe to clean right now. Your Mac is already tidy.';
  const trash = items.filter((i) => i.category === 'trash');
  const inTrash = `${itemCount(trash.length)} already in the Trash (${formatBytes(totalSize(trash))})`;
  if (trash.length > 0 && trash.length === items.length) {
    return `Frees space on your disk by deleting ${inTrash} permanently. ${trash.length === 1 ? 'It does' : 'They do'} not come back.`;
  }
  const rebuilt = trash.length > 0 ? `caches and logs your apps rebuild instantly, and ${inTrash}, deleted permanently` : 'caches and logs your apps rebuild instantly';
  return `Frees space on your disk: ${rebuilt}. Anything riskier moves to the Trash, ${
    hasPutBack() ? 'where Finder can put it back.' : 'where you can take it back out.'
  }`;
}

// The notice of the last clean that ended, started here or from the menu-bar panel,
// worded by how its items went; null when there is none, or it is 5 minutes old.
export function recentCleanNotice(s, now = Date.now()) {
  const freed = s.lastFreedBytes;
  const trashed = s.lastTrashedBytes;
  if (freed + trashed <= 0 || now - s.lastCleanedAt >= RECENT_CLEAN_MS) return null;
  const permanent = Math.min(freed, s.lastRemoval.permanent);
  const totals = { rebuilds: freed - permanent, permanent, trashed, items: s.lastRemoval.items };
  return describeRemoval(totals, { age: timeAgo(s.lastCleanedAt) }).notice;
}

export function storageSegments(disk, breakdown) {
  const total = disk.total_bytes;
  const free = disk.free_bytes;
  const segments =
    !breakdown || breakdown.total === 0
      ? [
          { name: 'In use', bytes: Math.max(0, total - free), color: 'var(--text-3)' },
          { name: 'Free', bytes: free, color: 'var(--green)' },
        ]
      : [
          { name: 'macOS & apps', bytes: breakdown.apps_system, color: '#8e8bef' },
          { name: 'Photos & videos', bytes: breakdown.photos, color: '#bf5af2' },
          { name: 'Documents & data', bytes: breakdown.documents, color: 'var(--accent)' },
          { name: 'System Data', bytes: breakdown.system_data, color: 'var(--amber)' },
          { name: 'Caches & logs', bytes: breakdown.caches_logs, color: '#30b0c7' },
          // One free-space figure on the screen: the disk's own, asked after every scan and
          // clean, once there is one; the breakdown's was measured earlier.
          { name: 'Free', bytes: total > 0 ? free : breakdown.free, color: 'var(--green)' },
        ];
  return segments.filter((s) => s.bytes > 0);
}

// What the donut's shares are taken of.
export function storageWhole(disk, breakdown) {
  return breakdown?.total || disk.total_bytes || 1;
}

export function diskFreeShare(disk) {
  return disk.total_bytes === 0 ? 0 : Math.round((disk.free_bytes / disk.total_bytes) * 100);
}

// The five rows: {key, label, value, note, color}. Before the first answer the
// level counts as normal and the figures as 0.
export function healthRows({ health, netRate, disk }) {
  const level = pressureLevel(health?.pressure);
  const cpu = health?.cpu_pct ?? 0;
  const mem = health?.mem_used_pct ?? 0;
  const lowDisk = diskFreeShare(disk) < 10;
  const pressureColor = { high: 'var(--red)', elevated: 'var(--amber)' }[level.id] ?? 'var(--green)';
  const pressureNote = {
    high: 'Under strain. Quitting a heavy app helps most.',
    elevated: 'Working harder than usual, but coping.',
  }[level.id] ?? 'Plenty of headroom right now.';
  return [
    // Until the first answer there is no figure to show: a dash, never a reading of 0.
    { key: 'pressure', label: 'Memory pressure', value: health ? level.label : '—', note: pressureNote, color: pressureColor },
    {
      key: 'cpu',
      label: 'CPU load',
      value: !health ? '—' : cpu > 70 ? 'Busy' : cpu > 30 ? 'Moderate' : 'Light',
      note: cpu > 70 ? 'Something is working the processor hard.' : 'Nothing is working the fans hard.',
      color: cpu > 70 ? 'var(--amber)' : 'var(--green)',
    },
    {
      key: 'mem',
      label: 'Memory used',
      value: health ? `${Math.round(mem)}%` : '—',
      note: 'macOS takes inactive memory back by itself whenever an app needs it.',
      color: mem > 80 ? 'var(--amber)' : 'var(--green)',
    },
    {
      key: 'net',
      label: 'Network',
      value: health ? formatRate(netRate) : 'Idle',
      note: netRate > HEAVY_NETWORK ? 'Something is transferring a lot right now.' : 'No heavy background transfers.',
      color: 'var(--green)',
    },
    {
      key: 'disk',
      label: 'Disk free',
      value: formatBytes(disk.free_bytes),
      note: lowDisk ? 'Getting tight. Worth freeing some space.' : 'Comfortable free space.',
      color: lowDisk ? 'var(--amber)' : 'var(--green)',
    },
  ];
}

// The facts about the Mac, in order: label and field.
export const ABOUT_ROWS = Object.freeze([
  ['macOS', 'macos'],
  ['Chip', 'chip'],
  ['Memory', 'memory'],
  ['Model', 'model'],
  ['Serial', 'serial'],
]);

// The ring's hole is about 88 points wide: dense figures ("494.385 GB") take a
// smaller size so they stay inside it.
export const centreSize = (text) => (text.length > 9 ? 13 : text.length > 7 ? 15 : 17);
