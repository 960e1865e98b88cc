// The space map's states, as records for the fake bridge (testing/states.js says how they
// are read): the home folder's sizes still measured, all in, and a listing that failed.
export function states() {
  return {
    measuring: { fake: { jobs: ['start_scan'] }, shows: 'measuring, sorts when done' },
    full: { fake: {}, shows: ' in this folder' },
    failed: { fake: { rejects: { list_space: 'The folder could not be read.' } }, shows: 'The folder could not be read.' },
  };
}
