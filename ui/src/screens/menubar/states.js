// The health monitor's states, as records for the fake bridge (testing/states.js says how
// they are read): before the first figures, with them and their trend lines, and with a
// process group's own processes shown.
export function states() {
  return {
    measuring: { fake: { hold: ['system_health'] }, shows: 'Measuring memory…' },
    full: { fake: {}, shows: 'Safari', ready: '[data-testid="sparkline"]' },
    processes: { fake: {}, press: ['6 processes ▾'], shows: 'WebContent', ready: '[data-testid="sparkline"]' },
  };
}
