// The figures the store asks for itself, as pure updates of the state record:
// the start-up disk, the home folder, the Trash as last listed and the
// duplicate report.

// `disk_stats` answered.
export function diskRead(state, disk) {
  return { ...state, disk: { total_bytes: disk.total_bytes, free_bytes: disk.free_bytes } };
}

export function homeRead(state, home) {
  return state.home === home ? state : { ...state, home };
}

// The Trash may hold more (or less) than the scan saw: after a clean, or what the user put
// there from elsewhere. The Trash screen shows the latest listing; `seen` is how many looks
// of the scan at the Trash there had been when it was asked, for the badge (selection.js).
export function trashListed(state, items, seen) {
  return { ...state, trashListing: { items, seen }, trashAsking: false };
}

// A listing of the Trash was asked and has not answered: the screen shows the last one
// meanwhile, and says it is listing when that takes a while.
export function trashAsked(state) {
  return state.trashAsking ? state : { ...state, trashAsking: true };
}

// The latest listing asked failed: the last one stays.
export function trashNotListed(state) {
  return state.trashAsking ? { ...state, trashAsking: false } : state;
}

// `dupes://done`.
export function dupesFound(state, report) {
  return { ...state, dupes: report };
}
