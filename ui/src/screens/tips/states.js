// The Tips screen's states, as records for the fake bridge (testing/states.js says how they
// are read).
export function states() {
  return {
    full: { fake: {}, shows: 'What macOS already does for you' },
  };
}
