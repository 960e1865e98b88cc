// The uninstaller's states, as records for the fake bridge (testing/states.js says how they
// are read): no app found, the apps still being measured, and the sample apps; with an app
// under a hostile name, one app ticked and another's details open, a leftover unticked.
import { DEFAULT_HOME as HOME, hostileApps } from '../../testing/fakeData.js';

export function states() {
  return {
    empty: { fake: { apps: [] }, shows: 'No apps to remove' },
    measuring: { fake: { jobs: ['start_scan'] }, shows: 'Measuring installed apps…' },
    full: { fake: {}, shows: 'Zoom' },
    details: {
      // Zoom has no icon of its own and shows its letter.
      fake: { apps: hostileApps(HOME), byArgument: { app_icon: { argument: 'bundle', answers: { '/Applications/Zoom.app': '' } } } },
      press: ['Zoom', { click: '[data-testid="app-row"]:has([aria-label="Slack"]) button[aria-expanded]' }, '~/Library/Caches/Slack'],
      shows: 'Will move to Trash',
    },
  };
}
