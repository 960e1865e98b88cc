// The Trash screen's states, as records for the fake bridge (testing/states.js says how
// they are read): empty, still listing, and the sample listing.
export function states() {
  return {
    empty: { fake: { answers: { list_trash: [] } }, shows: 'The Trash is empty.' },
    measuring: { fake: { hold: ['list_trash'] }, shows: 'Quvel is measuring every item in the Trash' },
    full: { fake: {}, shows: 'Screen Recording.mov' },
  };
}
