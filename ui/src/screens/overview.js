// The overview's rules over its figures, kept apart from drawing: the disk
// donut's segments and the five health rows.
import { pressureLevel } from '../components/pressure.js';
import { formatBytes, formatRate } from '../format.js';

export const RECENT_CLEAN_MS = 300_000;
const HEAVY_NETWORK = 2_000_000;

const num = (v) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};
const bytes = (v) => Math.max(0, num(v));

export function storageSegments(disk, breakdown) {
  const total = bytes(disk?.total_bytes);
  const free = bytes(disk?.free_bytes);
  const segments =
    !breakdown || bytes(breakdown.total) === 0
      ? [
          { name: 'In use', bytes: Math.max(0, total - free), color: 'var(--text-3)' },
          { name: 'Free', bytes: free, color: 'var(--green)' },
        ]
      : [
          { name: 'macOS & apps', bytes: bytes(breakdown.apps_system), color: '#8e8bef' },
          { name: 'Photos & videos', bytes: bytes(breakdown.photos), color: '#bf5af2' },
          { name: 'Documents & data', bytes: bytes(breakdown.documents), color: 'var(--accent)' },
          { name: 'System Data', bytes: bytes(breakdown.system_data), color: 'var(--amber)' },
          { name: 'Caches & logs', bytes: bytes(breakdown.caches_logs), color: '#30b0c7' },
          // One free-space figure on the screen: the disk's own, asked after every scan and
          // clean, once there is one; the breakdown's was measured earlier.
          { name: 'Free', bytes: total > 0 ? free : bytes(breakdown.free), color: 'var(--green)' },
        ];
  return segments.filter((s) => s.bytes > 0);
}

// What the donut's shares are taken of.
export function storageWhole(disk, breakdown) {
  return bytes(breakdown?.total) || bytes(disk?.total_bytes) || 1;
}

export function diskFreeShare(disk) {
  const total = bytes(disk?.total_bytes);
  return total === 0 ? 0 : Math.round((bytes(disk?.free_bytes) / total) * 100);
}

// The five rows: {key, label, value, note, color}. Before the first answer the
// level counts as normal and the figures as 0.
export function healthRows({ health, netRate, disk }) {
  const level = pressureLevel(health?.pressure);
  const cpu = num(health?.cpu_pct);
  const mem = num(health?.mem_used_pct);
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
      value: formatBytes(disk?.free_bytes),
      note: lowDisk ? 'Getting tight. Worth freeing some space.' : 'Comfortable free space.',
      color: lowDisk ? 'var(--amber)' : 'var(--green)',
    },
  ];
}
