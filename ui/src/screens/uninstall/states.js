// The uninstaller's states, as records for the fake bridge (testing/states.js says how they
// are read): no app found, the apps still being measured, and the sample apps; with an app
// under a hostile name, one app ticked and another's details open, a leftover unticked; and
// two copies of one app beside a link, one copy's details open on what the other still uses.
import { DEFAULT_HOME as HOME, hostileApps } from '../../testing/fakeData.js';

const MB = 1_000_000;
const FIRST = `${HOME}/Applications/Acme.app`;
const SECOND = `${HOME}/Applications/Acme 2.app`;

function copy(name, path, other) {
  const leftovers = [
    { path: `${HOME}/Library/Application Support/com.acme`, size: 240 * MB, used_by: [other] },
    { path: `${HOME}/Library/Caches/${name}`, size: 12 * MB, used_by: [] },
    { path: `${HOME}/Library/Preferences/com.acme.plist`, size: MB, used_by: [other] },
  ];
  return { path, name, bundle_id: 'com.acme', size: 180 * MB, leftover_bytes: 12 * MB, last_used_ms: null, leftover_count: 1, linked_to: '', leftovers };
}

function copies() {
  const link = { ...copy('Notely', `${HOME}/Applications/Notely.app`, FIRST), linked_to: `${HOME}/Developer/Tools and Utilities/Notely/Notely.app`, leftovers: [], leftover_bytes: 0, leftover_count: 0 };
  return [copy('Acme', FIRST, SECOND), copy('Acme 2', SECOND, FIRST), link];
}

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
    copies: {
      fake: { apps: copies(), byArgument: { app_leftovers: { argument: 'appPath', answers: { [SECOND]: copy('Acme 2', SECOND, FIRST).leftovers } } } },
      press: [{ click: '[data-testid="app-row"]:has([aria-label="Acme 2"]) button[aria-expanded]' }],
      shows: 'Kept: another copy at ~/Applications/Acme.app still uses it.',
    },
  };
}
