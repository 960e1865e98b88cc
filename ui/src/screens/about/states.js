// The About screen's states, as records for the fake bridge (testing/states.js says how they
// are read): the update check still out, and up to date.
export function states() {
  return {
    measuring: { fake: { hold: ['check_update'] }, shows: 'Universal build' },
    full: { fake: {}, shows: 'Up to date' },
  };
}
