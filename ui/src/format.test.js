import { describe, expect, it, vi } from 'vitest';
import { formatBytes, formatDateTime, formatNumber, formatRate, plainReason, tildePath, timeAgo } from './format.js';
import { setHome } from './home.js';
import { writePref } from './prefs.js';
import { shownPath } from './wirePath.js';

const dense = (on) => document.documentElement.setAttribute('data-dense', on ? 'on' : 'off');
const systemLanguage = (tag) => vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag);
// ICU versions differ in the blank before AM/PM.
const plain = (s) => s.replace(/[\u00a0\u202f]/g, ' ');

describe('formatBytes', () => {
  it.each([
    [0, '0 B', '0 B'],
    [999, '999 B', '999 B'],
    [1_000, '1 KB', '1.0 KB'],
    [1_499, '1 KB', '1.5 KB'],
    [999_999, '1,000 KB', '1,000.0 KB'],
    [1_000_000, '1 MB', '1.00 MB'],
    [845_500_000, '846 MB', '845.50 MB'],
    [1_000_000_000, '1.0 GB', '1.000 GB'],
    [38_546_900_000, '38.5 GB', '38.547 GB'],
    [2_000_000_000_000, '2,000.0 GB', '2,000.000 GB'],
  ])('%d bytes: %s, dense %s', (n, normal, denseText) => {
    dense(false);
    expect(formatBytes(n)).toBe(normal);
    dense(true);
    expect(formatBytes(n)).toBe(denseText);
  });

  it('reads the dense attribute at each call and shows non-numbers as 0 B', () => {
    expect(formatBytes(1_000_000_000)).toBe('1.0 GB');
    dense(true);
    expect(formatBytes(1_000_000_000)).toBe('1.000 GB');
    expect(formatBytes(undefined)).toBe('0 B');
    expect(formatBytes(Number.NaN)).toBe('0 B');
  });

  it('follows the system locale, unless another language was stored', () => {
    systemLanguage('de-DE');
    expect(formatBytes(1_000_000_000)).toBe('1,0 GB');
    expect(formatBytes(999_999)).toBe('1.000 KB');
    writePref('language', 'en');
    expect(formatBytes(1_000_000_000)).toBe('1.0 GB');
    expect(formatBytes(999_999)).toBe('1,000 KB');
  });
});

describe('formatRate', () => {
  it.each([
    [-5, '0 B/s'],
    [999, '999 B/s'],
    [1_000, '1.0 KB/s'],
    [9_900, '9.9 KB/s'],
    [10_000, '10 KB/s'],
    [999_499, '999 KB/s'],
    [1_000_000, '1.0 MB/s'],
    [12_340_000, '12.3 MB/s'],
    [1_000_000_000, '1.00 GB/s'],
  ])('%d bytes per second: %s', (n, text) => {
    expect(formatRate(n)).toBe(text);
  });
});

describe('formatNumber', () => {
  it('uses exactly the given fraction digits, in the format locale', () => {
    expect(formatNumber(1234.5, 2)).toBe('1,234.50');
    expect(formatNumber(1234.5, 0)).toBe('1,235');
    systemLanguage('de-DE');
    expect(formatNumber(1234.5, 2)).toBe('1.234,50');
  });

  it('a stored language that is no locale at all falls back to the system language', () => {
    writePref('language', 'not a tag!');
    expect(formatNumber(1234.5, 1)).toBe('1,234.5');
  });
});

describe('timeAgo', () => {
  const now = new Date(2026, 2, 14, 12, 0, 0).getTime();
  it.each([
    [0, 'just now'],
    [-30, 'just now'],
    [44, 'just now'],
    [44.4, 'just now'],
    [44.5, '1 minute ago'],
    [45, '1 minute ago'],
    [89, '1 minute ago'],
    [90, '2 minutes ago'],
    [59 * 60, '59 minutes ago'],
    [59.5 * 60, '1 hour ago'],
    [89 * 60, '1 hour ago'],
    [90 * 60, '2 hours ago'],
    [23 * 3600, '23 hours ago'],
    [23.5 * 3600, '1 day ago'],
    [36 * 3600, '2 days ago'],
    [1000 * 86400, '1000 days ago'],
  ])('%d seconds ago: %s', (seconds, text) => {
    vi.useFakeTimers({ now });
    expect(timeAgo(now - seconds * 1000)).toBe(text);
  });
});

describe('formatDateTime', () => {
  it('says Today for the same calendar day, else month and day', () => {
    vi.useFakeTimers({ now: new Date(2026, 2, 14, 23, 59) });
    expect(plain(formatDateTime(new Date(2026, 2, 14, 0, 5).getTime()))).toBe('Today · 12:05 AM');
    expect(plain(formatDateTime(new Date(2026, 2, 13, 21, 7).getTime()))).toBe('Mar 13 · 9:07 PM');
    expect(plain(formatDateTime(new Date(2025, 2, 14, 9, 0).getTime()))).toBe('Mar 14 · 9:00 AM');
  });

  it('uses the format locale', () => {
    vi.useFakeTimers({ now: new Date(2026, 2, 14, 12, 0) });
    systemLanguage('de-DE');
    expect(formatDateTime(new Date(2026, 2, 3, 9, 5).getTime())).toBe('3. März · 9:05');
  });
});

describe('tildePath', () => {
  it.each([
    ['/Users/ann', '~'],
    ['/Users/ann/', '~/'],
    ['/Users/ann/Library/Caches', '~/Library/Caches'],
    ['/Users/annie/Library', '/Users/annie/Library'],
    ['/Users/bob/Library', '/Users/bob/Library'],
    ['/Users/Shared/Big.mov', '/Users/Shared/Big.mov'],
    ['/Volumes/Users/ann', '/Volumes/Users/ann'],
    ['appcache://Slack', 'appcache://Slack'],
    ['', ''],
  ])('%s becomes %s', (path, text) => {
    setHome('/Users/ann');
    expect(tildePath(path)).toBe(text);
  });

  // Path and home are wire paths; what is shown is the text of their bytes.
  it('shortens a wire path whose home is not UTF-8 and shows it as text', () => {
    setHome('/Users/z%FFrn');
    expect(shownPath(tildePath('/Users/z%FFrn/caf%E9 100%25'))).toBe('~/caf\uFFFD 100%');
    expect(shownPath(tildePath('/Users/z%FFrnx/a'))).toBe('/Users/z\uFFFDrnx/a');
    // A sentence names the home folder as text.
    expect(plainReason('Refused: /Users/z\uFFFDrn/Documents is protected')).toBe('Refused: ~/Documents is protected');
  });

  it('changes nothing while the home folder is unknown, or when it is "/"', () => {
    expect(tildePath('/Users/ann/Library')).toBe('/Users/ann/Library');
    setHome('/');
    expect(tildePath('/Users/ann/Library')).toBe('/Users/ann/Library');
    setHome('/home/ann/');
    expect(tildePath('/home/ann/.cache')).toBe('~/.cache');
  });
});
