// The overview's states, as records for the fake bridge (testing/states.js says how they are
// read): its figures still asked for, and all in, the health rows with their trend lines.
export function states() {
  return {
    measuring: { fake: { hold: ['system_health', 'start_breakdown', 'device_info', 'swap_info'] }, shows: 'In use' },
    full: { fake: {}, shows: 'Photos & videos', ready: '[data-testid="sparkline"]' },
  };
}
