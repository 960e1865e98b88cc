// The all-clean screen's states, as records for the fake bridge (testing/states.js says how
// they are read): a scan that found nothing.
import { SOURCES, sourceResult } from '../../testing/fakeData.js';

export function states() {
  return {
    empty: { fake: { sources: SOURCES.map((s) => sourceResult(s, [])) }, shows: "You're all clean" },
  };
}
