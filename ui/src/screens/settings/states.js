// The settings screen's states, as records for the fake bridge (screens/index.js says how
// they are read): the settings still asked for, and read.
export function states() {
  return {
    measuring: { fake: { hold: ['get_settings'] }, shows: 'Settings' },
    full: { fake: {}, shows: 'Check for updates automatically' },
  };
}
