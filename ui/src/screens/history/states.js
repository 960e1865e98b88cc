// The History screen's states, as records for the fake bridge (testing/states.js says how
// they are read): no cleanup yet, and the sample's.
export function states() {
  return {
    empty: { fake: { answers: { read_history: [] } }, shows: 'No cleanups yet.' },
    full: { fake: {}, shows: 'Audit log' },
  };
}
