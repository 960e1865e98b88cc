// The Full Disk Access notice's states, as records for the fake bridge (testing/states.js
// says how they are read): access refused, with the help that follows after a while.
export function states() {
  return {
    refused: { fake: { fullDiskAccess: false }, shows: 'Already switched it on and still seeing this?' },
  };
}
