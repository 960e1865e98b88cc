// The health monitor's states, as records for the fake bridge (testing/states.js says how
// they are read): before the first figures, and with them and their trend lines.
export function states() {
  return {
    measuring: { fake: { hold: ['system_health'] }, shows: 'Measuring memory…' },
    full: { fake: {}, shows: 'Safari', ready: '[data-testid="sparkline"]' },
  };
}
