// The cleaning screen's states, as records for the fake bridge (testing/states.js says how
// they are read): the review's clean, with the Trash it holds, under way, ended, refused,
// and one that removed nothing.
import { DEFAULT_HOME as HOME } from '../../testing/fakeData.js';

const CLEAN = ['Review list', 'Quvel selected', 'Empty Trash'];
const OWNED = `${HOME}/.Trash/old-project.zip`;
const BY_ROOT =
  'Owned by root, not you. Its installer needed an administrator, so removing it does too. Quvel deliberately never runs as an administrator. Open the Trash in Finder and empty it there: Finder will ask for your password.';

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

export function states() {
  return {
    measuring: { fake: { hold: ['start_clean'] }, press: CLEAN, shows: 'Purging safe space…' },
    full: { fake: {}, press: CLEAN, shows: 'View in History' },
    refused: { fake: { rejects: { start_clean: 'A clean is already running.' } }, press: CLEAN, shows: 'The clean did not start' },
    failed: skippedTrash(),
  };
}
