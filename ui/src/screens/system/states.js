// The System Data screen's states, as records for the fake bridge (testing/states.js says
// how they are read): a scan that found nothing, and one that found the sample.
import { SOURCES, sourceResult } from '../../testing/fakeData.js';

export function states() {
  return {
    empty: { fake: { sources: SOURCES.map((s) => sourceResult(s, [])) }, shows: 'Checked, nothing there' },
    full: { fake: {}, shows: 'What macOS itself is storing' },
  };
}
