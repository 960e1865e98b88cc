// The About screen's states, as records for the fake bridge (testing/states.js says how they
// are read): the update check still out, up to date, a newer version published with hostile
// notes, and its download under way.
import { DEFAULT_HOME as HOME, hostileMac } from '../../testing/fakeData.js';

export function states() {
  const NEWER = hostileMac(HOME).answers.check_update;
  return {
    measuring: { fake: { hold: ['check_update'] }, shows: 'Universal build' },
    full: { fake: {}, shows: 'Up to date' },
    update: { fake: { answers: { check_update: NEWER } }, shows: 'Quvel 1.0.8 is out' },
    downloading: {
      fake: { hold: ['install_update'], answers: { check_update: NEWER } },
      press: ['Install'],
      emit: [['update://progress', { received: 41_000_000, total: 96_000_000 }]],
      shows: '43%',
    },
  };
}
