// The cleaning screen's states, as records for the fake bridge (testing/states.js says how
// they are read): the review's clean, with the Trash it holds, under way, ended, refused,
// and one that removed nothing; on a home with hostile names, a clean part-way, its summary
// with what it skipped, and the administrator's removal that summary offers.
import { BY_ROOT, DEFAULT_HOME as HOME, HOSTILE_NAMES, hostileSources } from '../../testing/fakeData.js';
import { PICKS } from '../review/states.js';

const CLEAN = ['Review list', 'Quvel selected', 'Empty Trash'];
const OWNED = `${HOME}/.Trash/old-project.zip`;

// The Trash screen's deletion of one item the system owns, skipped as the native side reports it.
function skippedTrash() {
  const skip = { name: 'old-project.zip', path: OWNED, reason: BY_ROOT, size: 230_000_000 };
  return {
    fake: { jobs: ['start_scan'], answers: { plan_admin_delete: { targets: [OWNED], names: ['old-project.zip'], risks: [] } } },
    press: ['Trash', 'Delete old-project.zip permanently', 'Delete Permanently'],
    emit: [
      ['clean://progress', { path: OWNED, name: 'old-project.zip', size: 230_000_000, verb: 'skipped', detail: BY_ROOT, freed_bytes: 0, trashed_bytes: 0, done: 1, total: 1, job: 1 }],
      ['clean://done', { freed_bytes: 0, trashed_bytes: 0, skipped: [skip], job: 1 }],
    ],
    shows: "Couldn't remove 1 item",
  };
}

// The review's clean on the hostile home, of part of the Trash: one Trash item only Finder can
// remove, and an archive the native side refuses.
function hostileClean(more = {}) {
  const [markup, quotes] = HOSTILE_NAMES;
  const owned = `${HOME}/.Trash/${quotes}`;
  return {
    sources: hostileSources(HOME),
    skips: { [owned]: BY_ROOT, [`${HOME}/Downloads/${markup}`]: `Refused: ${HOME}/Downloads/${markup} is protected` },
    answers: { plan_admin_delete: { targets: [owned], names: [quotes], risks: [] } },
    ...more,
  };
}
const HOSTILE_CLEAN = ['Review list', ...PICKS, 'Screen Recording.mov', 'Quvel selected', 'Delete 2 items'];

export function states() {
  return {
    measuring: { fake: { hold: ['start_clean'] }, press: CLEAN, shows: 'Purging safe space…' },
    full: { fake: {}, press: CLEAN, shows: 'View in History' },
    refused: { fake: { rejects: { start_clean: 'A clean is already running.' } }, press: CLEAN, shows: 'The clean did not start' },
    failed: skippedTrash(),
    progress: { fake: hostileClean({ cleanStopsAfter: 8 }), press: HOSTILE_CLEAN, shows: 'Xcode/DerivedData' },
    skipped: { fake: hostileClean(), press: HOSTILE_CLEAN, shows: 'Remove with password…' },
    admin: {
      fake: hostileClean(),
      press: [...HOSTILE_CLEAN, 'Remove with password…'],
      shows: 'Remove 1 item as an administrator?',
    },
  };
}
