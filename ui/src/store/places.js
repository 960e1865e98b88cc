// Where the user is on the screen shown, so that a clean's "Done" brings them back there:
// what the screen notes of its view (a tab, a folder) and how far its page is scrolled.
// Kept outside the state: nothing is drawn from it, and it changes with every scroll.
export function placeNotes() {
  let place = { screen: null };
  return {
    // A screen shown afresh starts with nothing noted, or with the place it came back to.
    reset(screen, start = null) {
      place = { ...(start ?? {}), screen };
    },
    note(screen, fields) {
      place = place.screen === screen ? { ...place, ...fields } : { ...fields, screen };
    },
    current: () => place,
  };
}

// Leaving the cleaning screen for the screen its clean was started from brings back the
// place noted there; any other move starts the screen afresh.
export function arrivedAt(state, screen) {
  const back = state.screen === 'cleaning' && state.returnPlace?.screen === screen;
  return { ...state, screen, arrivedPlace: back ? state.returnPlace : null };
}
