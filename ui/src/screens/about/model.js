// What the About screen says: the system requirements, and the line under the
// update pill for the update's state.
import { SITE_HOST } from '../../config.js';
import { downloadFraction } from '../../update/progress.js';

export const SYSTEM_REQUIREMENTS = Object.freeze([
  { title: 'macOS 12 Monterey or later', detail: 'Built for the latest, compatible back to Monterey.' },
  { title: 'Apple Silicon & Intel', detail: 'Universal binary, native on M1 or newer and on Intel Macs.' },
  { title: '4 GB RAM minimum', detail: '8 GB recommended for large scans.' },
  { title: '~100 MB free disk space', detail: 'The whole app footprint.' },
  { title: 'Full Disk Access', detail: 'Required to scan caches, other-user data and System Data.' },
  { title: 'Administrator privileges', detail: 'Needed only for certain system-level cleanups.' },
]);

// `info` is the update check's answer, absent until it came.
export function updateLine(state, info) {
  if (state.phase === 'downloading') {
    const fraction = downloadFraction(state);
    return `Downloading… ${fraction === null ? '' : `${Math.round(fraction * 100)}%`}`;
  }
  if (state.phase === 'ready') return 'Quit Quvel, then drag it onto Applications.';
  if (state.phase === 'error') return state.message;
  if (!info) return 'Universal binary, Intel and Apple Silicon';
  return info.newer ? '' : `Checked against ${SITE_HOST}`;
}

// The pill's text and colours.
export function updatePill(info) {
  if (info?.newer === true) return { text: `Quvel ${info.latest} is out`, color: 'var(--accent-text)', background: 'var(--accent-soft)' };
  return { text: info ? 'Up to date' : 'Universal build', color: 'var(--green-text)', background: 'var(--green-soft)' };
}
