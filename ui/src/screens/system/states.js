// The System Data screen's states, as records for the fake bridge (testing/states.js says
// how they are read): a scan that found nothing, and one that found the sample; in the light
// appearance, a Mac with local snapshots and a hostile name among the assets macOS keeps.
import { DEFAULT_HOME as HOME, SOURCES, hostileMac, sourceResult } from '../../testing/fakeData.js';

export function states() {
  return {
    empty: { fake: { sources: SOURCES.map((s) => sourceResult(s, [])) }, shows: 'Checked, nothing there' },
    full: { fake: {}, shows: 'What macOS itself is storing' },
    light: { fake: hostileMac(HOME), press: ['Toggle appearance'], shows: 'What macOS itself is storing' },
  };
}
