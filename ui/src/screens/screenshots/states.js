// The Screenshots screen's states, as records for the fake bridge (testing/states.js says
// how they are read): none found, the folder macOS saves them to gone, and the sample
// screenshots with their thumbnails; on a home with hostile names, two ticked and one shown
// in the preview.
import { DEFAULT_HOME as HOME, HOSTILE_NAMES, hostileScreenshots } from '../../testing/fakeData.js';

export function states() {
  const shots = hostileScreenshots(HOME);
  return {
    empty: { fake: { answers: { list_screenshots: [] } }, shows: 'None found.' },
    failed: {
      fake: { answers: { list_screenshots: [], screenshot_folder: { path: `${HOME}/Pictures/Shots`, exists: false } } },
      shows: 'that folder is not there any more',
    },
    full: { fake: {}, shows: 'Screenshot 2026-03-14 at 10.02.11.png', ready: '[data-testid="shot-card"]:nth-child(2) img' },
    preview: {
      fake: { answers: { list_screenshots: shots } },
      press: [...[shots[1], shots[2]].map((shot) => ({ click: `[data-path="${shot.path}"] [role="checkbox"]` })), `Screen Shot ${HOSTILE_NAMES[0]}.png`],
      shows: 'Clear selection',
      ready: '[aria-label="Preview"] img',
    },
  };
}
