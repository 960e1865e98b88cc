// The Documents screen's states, as records for the fake bridge (testing/states.js says how
// they are read): the duplicate search under way, and its sample report.
export function states() {
  return {
    measuring: { fake: { jobs: ['start_scan'] }, shows: 'Scanning…' },
    full: { fake: {}, shows: 'Holiday.mov' },
  };
}
