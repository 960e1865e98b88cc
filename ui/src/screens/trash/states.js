// The Trash screen's states, as records for the fake bridge (testing/states.js says how
// they are read): empty, still listing, and the sample listing; on a home with hostile names,
// after Quvel moved items there, all selected, with the rows past the first 40 and with all.
import { DEFAULT_HOME as HOME, hostileHistory, hostileSources, hostileTrash } from '../../testing/fakeData.js';

export function states() {
  const moved = { sources: hostileSources(HOME), answers: { list_trash: hostileTrash(HOME), read_history: hostileHistory(HOME) } };
  return {
    empty: { fake: { answers: { list_trash: [] } }, shows: 'The Trash is empty.' },
    measuring: { fake: { hold: ['list_trash'] }, shows: 'Quvel is measuring every item in the Trash' },
    full: { fake: {}, shows: 'Screen Recording.mov' },
    moved: { fake: moved, press: ['Select all'], shows: 'Delete 46 selected' },
    all: { fake: moved, press: ['Select all', 'Show all'], shows: 'Old export 2 2.mov' },
  };
}
