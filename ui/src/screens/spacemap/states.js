// The space map's states, as records for the fake bridge (testing/states.js says how they
// are read): the home folder's sizes still measured, all in, and a listing that failed; on a
// home with hostile names and a folder it protects, a folder of more entries than the lists
// show, and the start-up disk, each with two of the home's entries picked.
import { DEFAULT_HOME as HOME, hostileListings, hostileSpaceSizes } from '../../testing/fakeData.js';

const PICKED = ['Movie export.mov', 'Library'];

export function states() {
  const hostile = {
    settings: { whitelist: [`${HOME}/Work`] },
    byArgument: { list_space: { argument: 'path', answers: hostileListings(HOME) } },
    spaceSizes: hostileSpaceSizes(HOME),
  };
  return {
    measuring: { fake: { jobs: ['start_scan'] }, shows: 'measuring, sorts when done' },
    full: { fake: {}, shows: ' in this folder' },
    failed: { fake: { rejects: { list_space: 'The folder could not be read.' } }, shows: 'The folder could not be read.' },
    more: {
      fake: hostile,
      press: [...PICKED, { click: '[data-testid="space-folder"]:has([aria-label="scans"])' }],
      shows: 'and 15 more',
    },
    volume: { fake: hostile, press: [...PICKED, 'Macintosh HD'], shows: 'Volumes', ready: '[aria-label="System"]' },
  };
}
