// The uninstaller's states, as records for the fake bridge (testing/states.js says how they
// are read): no app found, the apps still being measured, and the sample apps.
export function states() {
  return {
    empty: { fake: { apps: [] }, shows: 'No apps to remove' },
    measuring: { fake: { jobs: ['start_scan'] }, shows: 'Measuring installed apps…' },
    full: { fake: {}, shows: 'Zoom' },
  };
}
