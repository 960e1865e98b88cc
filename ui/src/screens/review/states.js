// The review's states, as records for the fake bridge (testing/states.js says how they are
// read): before any result, and the sample scan with green preselected.
export function states() {
  return {
    measuring: { fake: { hold: ['start_scan'] }, shows: 'Review what gets removed' },
    full: { fake: {}, shows: 'Quvel selected' },
  };
}
