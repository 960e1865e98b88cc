// The settings screen's states, as records for the fake bridge (testing/states.js says how
// they are read). Until the settings are read it draws nothing, so it has no other.
export function states() {
  return {
    full: { fake: {}, shows: 'Check for updates automatically' },
  };
}
