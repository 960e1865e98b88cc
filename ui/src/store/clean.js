// The clean part of the store: pure updates of the state record for a clean's
// start, its answer or refusal, progress and end, and the rules the cleaning
// and summary screens read. They test without React.
//
// Every clean job (a clean, a quick clean, an uninstall) is known by the id its
// start answered, and each of its records names it. The cleaning screen and
// its summary follow the job this window started and nothing else; what any
// job removed still leaves every list. A job runs on a native worker thread,
// so its first records, even its end, may arrive before its start is
// answered: the records of every job are kept by job until its end, and an end
// that comes while this window's start is unanswered waits for the answer.
import { noRemoval, recordTotals } from '../removals.js';
import { pruneApps, pruneCleaned, pruneDupes, removedBy, removedPaths } from './selection.js';

// Whether two job ids name the same job (an id may arrive as a number or text).
export const sameJob = (a, b) => a !== undefined && a !== null && b !== undefined && b !== null && String(a) === String(b);

// The fields of the state record this part owns, at the page's start.
export function initialCleanState() {
  return {
    cleanEvents: [],
    cleanSummary: null,
    // The last report from within a long item (`clean://working`), of whichever job, until
    // that item's progress record comes.
    cleanWorking: null,
    // The requests of the clean the cleaning screen shows (empty when unknown).
    cleanSent: [],
    // The clean this window started and whose end has not arrived:
    // { ask, id } where `ask` counts the starts of this window and `id` is
    // the job's id once the start has answered it (null before).
    cleanJob: null,
    cleanJobsStarted: 0,
    // The records of every job whose end has not arrived, by job id.
    jobRecords: new Map(),
    // Ends that arrived while this window's start was unanswered, by job id:
    // { summary, events, at }.
    earlyEnds: new Map(),
    // The sentence of a start the native side refused.
    cleanError: '',
    // Counts every end of a clean, this window's or not, for what must be
    // read again afterwards (the Trash listing, the sidebar's Trash badge).
    cleanEnds: 0,
    // What every end removed, newest last, for lists a screen holds itself:
    // { end (the count of ends it was), paths }.
    removals: [],
    // The figures of the last clean that ended, this window's or another's
    // (the panel's quick clean), how its items went (removals.js totals), and
    // its job.
    lastFreedBytes: 0,
    lastTrashedBytes: 0,
    lastRemoval: noRemoval(),
    lastCleanedAt: 0,
    lastCleanJob: null,
    cleanedSinceScan: false,
    cleanOrigin: 'home',
    // Where the user was on that screen ({screen, scroll, and what the screen noted}), and
    // the place a screen is shown with when "Done" returns to it (store/places.js).
    returnPlace: null,
    arrivedPlace: null,
  };
}

// This window's clean is running: while it does, no other is started from here.
export function isCleanRunning(state) {
  return state.cleanJob !== null;
}

// This window's clean is answered but has reported nothing, while another
// job reports: it waits for that one (the native side runs one at a time).
export function isWaitingForAnother(state) {
  const job = state.cleanJob;
  if (job === null || job.id === null || state.cleanEvents.length > 0) return false;
  return [...state.jobRecords.keys()].some((id) => !sameJob(id, job.id));
}

const shownFrom = (state) => (state.screen === 'cleaning' ? state.cleanOrigin : state.screen);

// A store action has sent a clean: `requests` as sent (path, name, category,
// size; none for an uninstall); `ask` numbers the start in this window;
// `place` is where the user was on the screen shown.
export function cleanStarted(state, { ask, requests = [], place = null }) {
  const fromCleaning = state.screen === 'cleaning';
  return {
    ...state,
    screen: 'cleaning',
    // From the cleaning screen itself, "Done" must still lead somewhere else.
    cleanOrigin: shownFrom(state),
    returnPlace: fromCleaning ? state.returnPlace : { ...(place?.screen === state.screen ? place : {}), screen: state.screen },
    cleanEvents: [],
    cleanSummary: null,
    cleanWorking: null,
    cleanSent: requests,
    cleanJob: { ask, id: null },
    cleanJobsStarted: ask,
    earlyEnds: new Map(),
    cleanError: '',
  };
}

// A clean was asked for while this window's runs: nothing new starts, and the
// user is brought back to it.
export function cleanBlocked(state) {
  if (state.cleanJob === null || state.screen === 'cleaning') return state;
  return { ...state, screen: 'cleaning' };
}

// The figures of a job that ended at `at`: the last clean's.
function lastClean(state, id, summary, events, sent, at) {
  return {
    ...state,
    lastFreedBytes: summary.freed_bytes,
    lastTrashedBytes: summary.trashed_bytes,
    lastRemoval: recordTotals(events, sent),
    lastCleanedAt: at,
    lastCleanJob: id,
  };
}

// This window's clean has ended with `summary`: it becomes the summary, and
// its figures the last clean's.
function ownEnded(state, id, summary, events, at) {
  return {
    ...lastClean(state, id, summary, events, state.cleanSent, at),
    cleanJob: null,
    cleanEvents: events,
    cleanSummary: summary,
    cleanWorking: null,
  };
}

// The start numbered `ask` answered the job's `id`: the records of that job
// that came first are its own, and so is an end that came first.
export function cleanAnswered(state, ask, id) {
  const job = state.cleanJob;
  if (job === null || job.ask !== ask || job.id !== null) return state;
  const early = [...state.earlyEnds].find(([key]) => sameJob(key, id))?.[1];
  const next = { ...state, cleanJob: { ask, id }, earlyEnds: new Map() };
  if (early) return ownEnded(next, id, early.summary, early.events, early.at);
  const records = [...state.jobRecords].find(([key]) => sameJob(key, id))?.[1] ?? [];
  return { ...next, cleanEvents: records };
}

// The native side refused the start numbered `ask` with a sentence: no record
// and no end will come.
export function cleanRefused(state, ask, sentence) {
  if (state.cleanJob?.ask !== ask) return state;
  return { ...state, cleanJob: null, earlyEnds: new Map(), cleanError: String(sentence) };
}

const isOwn = (state, id) => state.cleanJob !== null && sameJob(state.cleanJob.id, id);

// Whether the report from within an item is one the progress record `record` ends.
const ends = (working, record) => working !== null && sameJob(working.job, record.job) && record.done >= working.position;

// `clean://progress`.
export function cleanProgress(state, record) {
  if (!record || typeof record !== 'object') return state;
  const jobRecords = new Map(state.jobRecords);
  jobRecords.set(record.job, [...(jobRecords.get(record.job) ?? []), record]);
  const next = { ...state, jobRecords, cleanWorking: ends(state.cleanWorking, record) ? null : state.cleanWorking };
  return isOwn(state, record.job) ? { ...next, cleanEvents: [...state.cleanEvents, record] } : next;
}

// `clean://working`: how far a long item has gone. A report that comes after its item's
// progress record (events cross on their way) is not taken.
export function cleanWorkingReported(state, working) {
  if (!working || typeof working !== 'object') return state;
  const records = state.jobRecords.get(working.job) ?? [];
  if (records.some((r) => r.done >= working.position)) return state;
  return { ...state, cleanWorking: working };
}

// The report from within the item this window's clean is working on, or null.
export function ownWorking(state) {
  const working = state.cleanWorking;
  return working !== null && isOwn(state, working.job) ? working : null;
}

// Ends remembered for the lists screens hold themselves, which list again
// after an end: a few are plenty.
const REMOVALS_KEPT = 20;

// `clean://done`: prunes what the job removed, whichever job it was, from
// every list the store holds; the end of this window's clean becomes the
// summary.
export function cleanDone(state, summary, now) {
  const id = summary?.job;
  const events = state.jobRecords.get(id) ?? [];
  const jobRecords = new Map(state.jobRecords);
  jobRecords.delete(id);
  const end = state.cleanEnds + 1;
  const paths = removedPaths(events);
  const next = {
    ...state,
    sources: pruneCleaned(state.sources, events),
    dupes: pruneDupes(state.dupes, events),
    ...pruneApps(state, events),
    removals: paths.length === 0 ? state.removals : [...state.removals, { end, paths }].slice(-REMOVALS_KEPT),
    jobRecords,
    cleanEnds: end,
    cleanedSinceScan: true,
    cleanWorking: state.cleanWorking !== null && sameJob(state.cleanWorking.job, id) ? null : state.cleanWorking,
  };
  if (isOwn(state, id)) return ownEnded(next, id, summary, state.cleanEvents, now);
  if (state.cleanJob !== null && state.cleanJob.id === null) {
    // It may be this window's own, whose start is not answered yet.
    const earlyEnds = new Map(state.earlyEnds);
    earlyEnds.set(id, { summary, events, at: now });
    return { ...next, earlyEnds };
  }
  // Another window's job (the panel's quick clean): what it freed is told here too.
  return lastClean(next, id, summary, events, [], now);
}

// The skipped items of a summary that are really still there: an item that a
// record of the same clean removed, or that lies inside a removed folder, is
// gone whatever a later request for it said.
export function keptSkipped(summary, events) {
  const skipped = Array.isArray(summary?.skipped) ? summary.skipped : [];
  const removed = removedBy(events);
  return removed.size === 0 ? skipped : skipped.filter((item) => !removed.has(item.path));
}
