// The clean part of the store: pure updates of the state record for a clean's
// start, refusal, progress and end, and the rules the cleaning and summary
// screens read. They test without React.
//
// The native side runs one clean job at a time (cleans, quick cleans and
// uninstalls alike), so the progress records of one job arrive as one run
// closed by its own `clean://done`. A run is this window's own clean when its
// first record names the first item the window sent; every other run is
// foreign (the menu-bar panel's quick clean). The cleaning screen and its
// summary follow the own clean only, so a foreign job that ends first never
// becomes its summary.
import { pruneCleaned, removedBy } from './selection.js';

// The fields of the state record this part owns, at the page's start.
export function initialCleanState() {
  return {
    cleanEvents: [],
    cleanSummary: null,
    // The requests of the clean the cleaning screen shows (empty when unknown).
    cleanSent: [],
    // The clean this window started and whose end has not arrived:
    // { id, first } where `first` is the path its first record will carry,
    // or null when it will report no record at all (an uninstall of nothing).
    cleanJob: null,
    cleanJobsStarted: 0,
    // Whose run of records is open: 'own', 'foreign' or null.
    cleanRun: null,
    foreignEvents: [],
    // The cleaning screen follows a foreign run, shown because a clean was
    // asked for while that run went on.
    followForeign: false,
    // The sentence of a start the native side refused.
    cleanError: '',
    // Counts every end of a clean, this window's or not, for what must be
    // read again afterwards (the Trash listing, the sidebar's Trash badge).
    cleanEnds: 0,
    lastFreedBytes: 0,
    lastTrashedBytes: 0,
    lastCleanedAt: 0,
    cleanedSinceScan: false,
    cleanOrigin: 'home',
  };
}

// A clean this window knows of is running: its own, or a foreign run whose
// records have started. While it does, no other clean is started from here.
export function isCleanRunning(state) {
  return state.cleanJob !== null || state.cleanRun !== null;
}

// The own clean is sent but waits for a foreign job to finish first.
export function isWaitingForAnother(state) {
  return state.cleanJob !== null && state.cleanRun === 'foreign';
}

const shownFrom = (state) => (state.screen === 'cleaning' ? state.cleanOrigin : state.screen);

// A store action has sent a clean: `requests` as sent (path, name, category,
// size), or for an uninstall `first`, the first path sent.
export function cleanStarted(state, { id, requests = [], first = requests[0]?.path ?? null }) {
  return {
    ...state,
    screen: 'cleaning',
    // From the cleaning screen itself, "Done" must still lead somewhere else.
    cleanOrigin: shownFrom(state),
    cleanEvents: [],
    cleanSummary: null,
    cleanSent: requests,
    cleanJob: { id, first },
    cleanJobsStarted: id,
    followForeign: false,
    cleanError: '',
  };
}

// A clean was asked for while one runs: nothing new starts, and the user is
// brought back to the running clean's screen.
export function cleanBlocked(state) {
  if (state.cleanJob !== null) return state.screen === 'cleaning' ? state : { ...state, screen: 'cleaning' };
  if (state.cleanRun !== 'foreign') return state;
  return {
    ...state,
    screen: 'cleaning',
    cleanOrigin: shownFrom(state),
    cleanEvents: state.foreignEvents,
    cleanSummary: null,
    cleanSent: [],
    followForeign: true,
    cleanError: '',
  };
}

// The native side refused the start of clean `id` with a sentence: no record
// and no end will come.
export function cleanRefused(state, id, sentence) {
  if (state.cleanJob?.id !== id) return state;
  return { ...state, cleanJob: null, cleanError: String(sentence) };
}

// `clean://progress`.
export function cleanProgress(state, record) {
  if (!record || typeof record !== 'object') return state;
  let run = state.cleanRun;
  if (run === null) {
    const job = state.cleanJob;
    const own = job !== null && job.first !== null && record.path === job.first && Number(record.done) === 1;
    run = own ? 'own' : 'foreign';
  }
  if (run === 'own') return { ...state, cleanRun: run, cleanEvents: [...state.cleanEvents, record] };
  return {
    ...state,
    cleanRun: run,
    foreignEvents: [...state.foreignEvents, record],
    cleanEvents: state.followForeign ? [...state.cleanEvents, record] : state.cleanEvents,
  };
}

// `clean://done`: prunes what the run removed and records its figures; the
// own clean's end becomes the summary. A foreign end becomes it only while no
// own clean is waiting and no other summary is on screen.
export function cleanDone(state, summary, now) {
  let owner = state.cleanRun;
  if (owner === null) owner = state.cleanJob !== null && state.cleanJob.first === null ? 'own' : 'foreign';
  if (owner === 'own' && state.cleanJob === null) owner = 'foreign';
  const events = owner === 'own' ? state.cleanEvents : state.foreignEvents;
  const next = {
    ...state,
    sources: pruneCleaned(state.sources, events),
    cleanRun: null,
    foreignEvents: [],
    cleanEnds: state.cleanEnds + 1,
    lastFreedBytes: Number(summary?.freed_bytes) || 0,
    lastTrashedBytes: Number(summary?.trashed_bytes) || 0,
    lastCleanedAt: now,
    cleanedSinceScan: true,
  };
  if (owner === 'own') return { ...next, cleanJob: null, cleanSummary: summary, followForeign: false };
  const shows = state.followForeign || (state.cleanJob === null && state.screen !== 'cleaning');
  if (!shows) return next;
  return { ...next, cleanSummary: summary, cleanEvents: events, cleanSent: [], followForeign: false };
}

// The skipped items of a summary that are really still there: an item that a
// record of the same clean removed, or that lies inside a removed folder, is
// gone whatever a later request for it said.
export function keptSkipped(summary, events) {
  const skipped = Array.isArray(summary?.skipped) ? summary.skipped : [];
  const removed = removedBy(events);
  return removed.size === 0 ? skipped : skipped.filter((item) => !removed.has(item.path));
}

// Trash items deleted for good and hand-picked deletions do not come back on
// their own, unlike the caches a clean frees.
const PERMANENT_CATEGORIES = new Set(['trash', 'manual_delete']);

export function isInTrash(path) {
  return typeof path === 'string' && path.split('/').some((part) => part === '.Trash' || part === '.Trashes');
}

// The freed bytes of a run split into what rebuilds by itself and what was
// deleted for good, by the category each item was sent with (or, for a job of
// another window, by where it lay).
export function freedKinds(events, sent) {
  const categoryOf = new Map(sent.map((r) => [r.path, r.category]));
  let rebuilds = 0;
  let permanent = 0;
  for (const e of events) {
    if (e.verb !== 'freed') continue;
    const size = Number(e.size) || 0;
    if (PERMANENT_CATEGORIES.has(categoryOf.get(e.path)) || isInTrash(e.path)) permanent += size;
    else rebuilds += size;
  }
  return { rebuilds, permanent };
}
