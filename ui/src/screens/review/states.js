// The review's states, as records for the fake bridge (testing/states.js says how they are
// read): before any result, the sample scan with green preselected, and in the light
// appearance; on a home with hostile names, two amber items ticked by the user, and the
// question a clean that takes the Trash asks, of all of it or of part of it.
import { DEFAULT_HOME as HOME, HOSTILE_NAMES, hostileSources } from '../../testing/fakeData.js';

// What the user ticks on that home: the Ollama models and an archive under a hostile name.
export const PICKS = ['Ollama models', HOSTILE_NAMES[0]];

export function states() {
  const hostile = { sources: hostileSources(HOME) };
  return {
    measuring: { fake: { hold: ['start_scan'] }, shows: 'Review what gets removed' },
    full: { fake: {}, shows: 'Quvel selected' },
    light: { fake: {}, press: ['Toggle appearance'], shows: 'Quvel selected' },
    picked: { fake: hostile, press: PICKS, shows: HOSTILE_NAMES[1] },
    'empty-trash': { fake: hostile, press: [...PICKS, 'Quvel selected'], shows: 'Empty Trash too?' },
    'some-of-the-trash': {
      fake: hostile,
      press: [...PICKS, 'Screen Recording.mov', 'Quvel selected'],
      shows: 'The other 1 item stays in the Trash.',
    },
  };
}
