// How far an install's download has come, as the banner, the About screen and
// Settings draw it.

// The share of the download done, 0 to 1; null unless downloading with a known total.
export function downloadFraction(state) {
  if (state?.phase !== 'downloading' || !(state.total > 0)) return null;
  return Math.min(1, state.received / state.total);
}
