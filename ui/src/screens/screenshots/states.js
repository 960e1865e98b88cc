// The Screenshots screen's states, as records for the fake bridge (testing/states.js says
// how they are read): none found, the folder macOS saves them to gone, and the sample
// screenshots with their thumbnails.
import { DEFAULT_HOME as HOME } from '../../testing/fakeData.js';

export function states() {
  return {
    empty: { fake: { answers: { list_screenshots: [] } }, shows: 'None found.' },
    failed: {
      fake: { answers: { list_screenshots: [], screenshot_folder: { path: `${HOME}/Pictures/Shots`, exists: false } } },
      shows: 'that folder is not there any more',
    },
    full: { fake: {}, shows: 'Screenshot 2026-03-14 at 10.02.11.png', ready: '[data-testid="shot-card"]:nth-child(2) img' },
  };
}
