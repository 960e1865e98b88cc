// Sizes, rates, numbers, dates and paths as the user sees them. Sizes are
// decimal (1 KB = 1,000 bytes); every number follows formatLocale().
import { formatLocale } from './appearance.js';
import { getHome } from './home.js';
import { shownPath } from './wirePath.js';

const numberFormats = new Map();

export function formatNumber(value, digits) {
  const locale = formatLocale();
  const key = `${locale}|${digits}`;
  let f = numberFormats.get(key);
  if (!f) {
    f = new Intl.NumberFormat(locale, {
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    });
    numberFormats.set(key, f);
  }
  return f.format(value);
}

function isDense() {
  return typeof document !== 'undefined' && document.documentElement.getAttribute('data-dense') === 'on';
}

// Byte counts are unsigned; anything that is not a number shows as nothing.
function bytes(n) {
  const v = Number(n);
  return Number.isFinite(v) && v > 0 ? v : 0;
}

export function formatBytes(n) {
  const v = bytes(n);
  const dense = isDense();
  if (v >= 1e9) return `${formatNumber(v / 1e9, dense ? 3 : 1)} GB`;
  if (v >= 1e6) return `${formatNumber(v / 1e6, dense ? 2 : 0)} MB`;
  if (v >= 1e3) return `${formatNumber(v / 1e3, dense ? 1 : 0)} KB`;
  return `${formatNumber(v, 0)} B`;
}

export function formatRate(perSecond) {
  const v = bytes(perSecond);
  if (v < 1e3) return `${formatNumber(v, 0)} B/s`;
  if (v < 1e6) return `${formatNumber(v / 1e3, v < 1e4 ? 1 : 0)} KB/s`;
  if (v < 1e9) return `${formatNumber(v / 1e6, 1)} MB/s`;
  return `${formatNumber(v / 1e9, 2)} GB/s`;
}

// A file's day ("14 Mar 2026"), a dash for a time that is not there (0).
export function formatDay(ms) {
  if (!(ms > 0)) return '—';
  return new Intl.DateTimeFormat(formatLocale(), { day: 'numeric', month: 'short', year: 'numeric' }).format(new Date(ms));
}

export function formatDateTime(ms) {
  const locale = formatLocale();
  const date = new Date(ms);
  const time = new Intl.DateTimeFormat(locale, { hour: 'numeric', minute: '2-digit' }).format(date);
  const now = new Date();
  const today =
    date.getFullYear() === now.getFullYear() &&
    date.getMonth() === now.getMonth() &&
    date.getDate() === now.getDate();
  if (today) return `Today · ${time}`;
  const day = new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric' }).format(date);
  return `${day} · ${time}`;
}

function ago(count, unit) {
  return `${count} ${unit}${count === 1 ? '' : 's'} ago`;
}

export function timeAgo(ms) {
  const seconds = Math.max(0, Math.round((Date.now() - ms) / 1000));
  if (seconds < 45) return 'just now';
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return ago(minutes, 'minute');
  const hours = Math.round(minutes / 60);
  if (hours < 24) return ago(hours, 'hour');
  return ago(Math.round(hours / 24), 'day');
}

// Shortens the user's own home folder to "~", and only at a component
// boundary: another account's folder or "/Users/Shared" stays as it is. Both
// are wire paths (the result too: show it with shownPath).
export function tildePath(path, home = getHome()) {
  if (typeof path !== 'string' || !home) return path;
  if (path === home) return '~';
  if (path.startsWith(home + '/')) return '~' + path.slice(home.length);
  return path;
}

// A reason sentence of the native side as the user reads it: the home folder
// shortened to "~" wherever a path of it appears, and without the system's
// error number ("(os error 2)"), which says nothing the words do not.
export function plainReason(text, wireHome = getHome()) {
  if (typeof text !== 'string') return '';
  let out = text.replace(/\s*\(os error -?\d+\)/g, '');
  // Sentences name paths as display text.
  const home = shownPath(wireHome);
  if (home) {
    const escaped = home.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    out = out.replace(new RegExp(`${escaped}(?=/|$|[\\s:,;)'"])`, 'g'), '~');
  }
  return out;
}
