// The scan part of the store: pure updates of the state record, one per start,
// answer and event, so that they test without React. Each takes the state and
// answers the next one (or the same object when nothing changes).
//
// Several scans may run at once (the events carry no scan identity), so the
// store counts the scans it started: the scanning screen ends, and the scan
// counts as finished, only when the last of them has ended.

export const SOURCE_COUNT = 16;

// `startScan` and `startLimitedScan` have sent `start_scan`.
export function scanStarted(state) {
  return {
    ...state,
    screen: 'scanning',
    sources: new Map(),
    scanDoneAt: null,
    cleanedSinceScan: false,
    scansRunning: state.scansRunning + 1,
  };
}

// `start_scan` was refused: that scan will never end, so it is not waited for.
export function scanNotStarted(state) {
  return { ...state, scansRunning: Math.max(0, state.scansRunning - 1) };
}

export function scanCurrent(state, name) {
  return { ...state, scanCurrent: name };
}

// A second result for a source replaces the first in its place.
export function scanSource(state, result) {
  if (!result || typeof result.source !== 'string') return state;
  const next = { ...state, sources: new Map(state.sources).set(result.source, result) };
  // A fresh look at the Trash: the badge counts it, not what was listed before.
  if (result.source === 'trash') next.trashSourceSeen = state.trashSourceSeen + 1;
  return next;
}

// `scan://done`: the scanning screen gives way only once no scan it knows of
// is still running, to the all-clean screen when the scan found nothing.
export function scanDone(state, summary, now) {
  const scansRunning = Math.max(0, state.scansRunning - 1);
  if (scansRunning > 0) return { ...state, scansRunning };
  const found = Number(summary?.total_bytes) > 0;
  return {
    ...state,
    scansRunning,
    scanDoneAt: now,
    scanSummary: summary && typeof summary === 'object' ? summary : null,
    screen: state.screen === 'scanning' ? (found ? 'home' : 'allclean') : state.screen,
  };
}

// How many of the sixteen sources of the current scan have answered.
export function sourcesAnswered(state) {
  return Math.min(SOURCE_COUNT, state.sources.size);
}

// Sentences of sources that could not look for want of access, as opposed to
// those that found nothing to look at ("Docker isn't installed on this Mac").
const DENIED = /macOS denied permission|Needs Full Disk Access/;

// The places the last scan could not look at: one per source that was denied,
// and whether Full Disk Access was off. Answers null after a full look.
export function scanLimits(state) {
  const denied = [...state.sources.values()].filter((r) => typeof r.skipped === 'string' && DENIED.test(r.skipped));
  const noAccess = state.scanSummary?.full_disk_access === false;
  if (denied.length === 0 && !noAccess) return null;
  return { denied: denied.length, noAccess };
}
