// The settings screen's states, as records for the fake bridge (testing/states.js says how
// they are read). Until the settings are read it draws nothing, so it has no other than
// these: as it opens; with a folder the user protects, a delay chosen and the update check
// answered, also in the light appearance.
import { DEFAULT_HOME as HOME } from '../../testing/fakeData.js';

const CHECKED = ['30 days', 'Check now'];

export function states() {
  const protecting = { settings: { whitelist: [`${HOME}/Work`] } };
  return {
    full: { fake: {}, shows: 'Check for updates automatically' },
    checked: { fake: protecting, press: CHECKED, shows: 'is the current version.' },
    light: { fake: protecting, press: [...CHECKED, 'Toggle appearance'], shows: 'is the current version.' },
  };
}
