// The scanning screen's states, as records for the fake bridge (testing/states.js says how
// they are read): a scan whose start is not answered yet.
export function states() {
  return {
    measuring: { fake: { hold: ['start_scan'] }, shows: '0 of 16 sources checked' },
  };
}
