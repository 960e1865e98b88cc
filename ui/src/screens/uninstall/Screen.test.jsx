import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { appIconCache } from '../../components/useAppIcon.js';
import { HOME, HOSTILE_NAMES, click, emit, fake, heading, mountApp, open, settle } from '../../testing/appHarness.jsx';
import { TINY_PNG, installFakeBridge } from '../../testing/fakeBridge.js';
import { avatarColour, lastUsedAge, leftoverKind, shownApps } from './model.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const DAY = 86_400_000;
// An app whose leftovers are a cache, a preferences file and a launch agent.
const app = (name, size, leftover, daysAgo, path = `/Applications/${name}.app`) => ({
  path,
  name,
  bundle_id: `com.example.${name}`,
  size,
  leftover_bytes: leftover,
  last_used_ms: daysAgo === null ? null : Date.now() - daysAgo * DAY,
  leftover_count: leftover > 0 ? 3 : 0,
  linked_to: '',
  leftovers:
    leftover > 0
      ? [
          { path: `${HOME}/Library/Caches/com.example.${name}`, size: leftover - 2, used_by: [] },
          { path: `${HOME}/Library/LaunchAgents/com.example.${name}.plist`, size: 1, used_by: [] },
          { path: `${HOME}/Library/Preferences/com.example.${name}.plist`, size: 1, used_by: [] },
        ]
      : [],
});
// An entry of Applications that is only a link to the app elsewhere.
const linked = { ...app('Notely', 4_096, 0, 3, `${HOME}/Applications/Notely.app`), linked_to: `${HOME}/Tools/Notely.app` };

const APPS = [
  app('Slack', 512_000_000, 415_000_000, 2),
  app('Google Chrome', 1_100_000_000, 900_000_000, 70),
  app('Zoom', 289_000_000, 61_000_000, 40),
  app('Figma', 402_000_000, 1_200_000_000, null, `${HOME}/Applications/Figma.app`),
];

const rowNames = () => screen.queryAllByTestId('app-row').map((r) => within(r).getAllByRole('checkbox')[0].getAttribute('aria-label'));
const tick = (name) => screen.getByRole('checkbox', { name });
const count = () => screen.getByTestId('uninstall-count').textContent;
const rowOf = (name) => screen.getAllByTestId('app-row').find((r) => within(r).queryByRole('checkbox', { name }));

async function openWithApps(apps = APPS) {
  await mountApp();
  await open('Uninstall apps');
  for (const a of apps) await emit('apps://item', a);
  await emit('apps://done', null);
}

async function search(text) {
  fireEvent.change(screen.getByRole('searchbox', { name: 'Search apps' }), { target: { value: text } });
  await settle();
}

describe('the uninstaller list', () => {
  it('scans as it opens, lists an app sent twice once, and says when it is still measuring', async () => {
    await mountApp();
    await open('Uninstall apps');
    expect(heading()).toEqual(['Select apps to remove']);
    expect(fake().count('start_app_scan')).toBe(1);
    expect(screen.getByText('Measuring installed apps…')).toBeTruthy();

    await emit('apps://item', APPS[0]);
    await emit('apps://item', APPS[1]);
    await emit('apps://item', APPS[0]);
    expect(rowNames()).toEqual(['Google Chrome', 'Slack']);
    expect(screen.queryByText('Measuring installed apps…')).toBeNull();
    expect(screen.getByText("Still measuring. More apps appear as they're sized…")).toBeTruthy();
    expect(count()).toBe('0/2 selected · removing an app takes its leftovers too');

    await emit('apps://done', null);
    expect(screen.queryByText("Still measuring. More apps appear as they're sized…")).toBeNull();
    // Leaving and coming back keeps the list and asks for no new scan.
    await open('Overview');
    await open('Uninstall apps');
    expect(rowNames()).toEqual(['Google Chrome', 'Slack']);
    expect(fake().count('start_app_scan')).toBe(1);

    await click('↻ Refresh');
    expect(fake().count('start_app_scan')).toBe(2);
    expect(rowNames()).toEqual([]);
  });

  it('says so when there is no app at all, and when the search matches none', async () => {
    await showState('uninstall', 'empty');
    expect(screen.getByTestId('no-apps').textContent).toMatch(/^No apps to remove/);
    expect(screen.queryByTestId('app-list')).toBeNull();
    await emit('apps://item', APPS[0]);
    await search('photoshop');
    expect(screen.getByTestId('no-apps').textContent).toBe('No app matches \u201cphotoshop\u201d.');
  });

  it('after a clean that removed a leftover elsewhere, measures the apps again, and the confirmation says what is there now', async () => {
    await openWithApps();
    const job = 51;
    // The review's clean, run from the main road, took Slack's cache.
    await emit('clean://progress', {
      path: `${HOME}/Library/Caches/com.tinyspeck.slackmacgap`, name: 'Slack cache', size: 5_000_000, verb: 'freed', detail: '',
      freed_bytes: 5_000_000, trashed_bytes: 0, done: 1, total: 1, job,
    });
    fake().clearCalls();
    await emit('clean://done', { freed_bytes: 5_000_000, trashed_bytes: 0, skipped: [], job });
    expect(fake().count('start_app_scan')).toBe(1);
    expect(rowNames()).toEqual([]);
    await emit('apps://item', { ...APPS[0], leftover_bytes: 410_000_000 });
    await emit('apps://done', null);
    fireEvent.click(tick('Slack'));
    await click('Uninstall Selected (1)');
    expect(screen.getByRole('dialog').textContent).toContain('Slack will be moved to Trash with its leftovers (922 MB total).');
    await click('Cancel', screen.getByRole('dialog'));
    // A clean of the user's own files elsewhere changes no app's figures.
    fake().clearCalls();
    await emit('clean://progress', {
      path: `${HOME}/Documents/old.pdf`, name: 'old.pdf', size: 1, verb: 'trashed', detail: '',
      freed_bytes: 0, trashed_bytes: 1, done: 1, total: 1, job: job + 1,
    });
    await emit('clean://done', { freed_bytes: 0, trashed_bytes: 1, skipped: [], job: job + 1 });
    expect(fake().count('start_app_scan')).toBe(0);
    expect(rowNames()).toEqual(['Slack']);
  });

  it('shows names as text, the age, the 6m+ badge and the leftover line', async () => {
    await openWithApps([...APPS, app(HOSTILE_NAMES[0], 1_000, 0, 400)]);
    // An app with no leftovers names no kinds of them.
    expect(within(rowOf(HOSTILE_NAMES[0])).getByTestId('app-leftovers').textContent).toBe('No leftovers, just the app itself');
    const figma = rowOf('Figma');
    expect(figma.textContent).toContain('No record');
    expect(figma.textContent).toContain('Not used in 6m+');
    expect(figma.textContent).toContain('+ 1.2 GB leftovers · preferences, caches, launch agents');
    expect(rowOf('Slack').textContent).toContain('2d ago');
    expect(rowOf('Slack').textContent).not.toContain('Not used in 6m+');
    expect(rowOf('Google Chrome').textContent).toContain('2m ago');
    const hostile = rowOf(HOSTILE_NAMES[0]);
    expect(hostile.textContent).toContain('1y ago');
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });

  it('names the kinds of leftovers each app has, and none it lacks', async () => {
    const notes = {
      ...app('Notes', 1_000, 30_000_000, 2),
      leftovers: [
        { path: `${HOME}/Library/Application Support/Notes`, size: 20_000_000, used_by: [] },
        { path: `${HOME}/Library/Logs/Notes`, size: 10_000_000, used_by: [] },
      ],
      leftover_count: 2,
    };
    await openWithApps([notes]);
    expect(within(rowOf('Notes')).getByTestId('app-leftovers').textContent).toBe('+ 30 MB leftovers · app data, logs');
  });

  it('sorts by last use, size and name, and finds an app whatever the case and blanks of the search', async () => {
    await openWithApps();
    // No record first, then the oldest.
    expect(rowNames()).toEqual(['Figma', 'Google Chrome', 'Zoom', 'Slack']);
    await click('Size');
    expect(rowNames()).toEqual(['Google Chrome', 'Figma', 'Slack', 'Zoom']);
    await click('Name');
    expect(rowNames()).toEqual(['Figma', 'Google Chrome', 'Slack', 'Zoom']);
    await search('  cHROME ');
    expect(rowNames()).toEqual(['Google Chrome']);
    await search('nothing like it');
    expect(rowNames()).toEqual([]);
  });

  it('selects all under a search: only the shown apps, the count still against all, hidden ticks dropped', async () => {
    await openWithApps();
    fireEvent.click(tick('Slack'));
    await settle();
    expect(count()).toBe('1/4 selected · removing an app takes its leftovers too');
    await search('o');
    expect(rowNames()).toEqual(['Google Chrome', 'Zoom']);
    await click('Select all');
    expect(count()).toBe('2/4 selected · removing an app takes its leftovers too');
    expect(screen.getByTestId('uninstall-bar').textContent).toContain('2 apps · 2.4 GB incl. leftovers');

    await search('');
    expect(tick('Slack').getAttribute('aria-checked')).toBe('false');
    await click('Uninstall Selected (2)');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('2 apps to Trash?');
    expect(dialog.textContent).toContain('Google Chrome, Zoom will be moved to Trash with their leftovers (2.4 GB total).');
    await click('Uninstall', dialog);
    expect(fake().lastArgs('uninstall_apps')).toEqual({ paths: ['/Applications/Google Chrome.app', '/Applications/Zoom.app'] });
    expect(screen.getByText('Purging safe space…')).toBeTruthy();
    // The list is gone; coming back scans again.
    act(() => fake().runUninstall(['/Applications/Google Chrome.app', '/Applications/Zoom.app']));
    await settle();
    await open('Uninstall apps');
    expect(fake().count('start_app_scan')).toBe(2);
  });

  it('"Deselect all" clears every tick, also of apps the search hides', async () => {
    await openWithApps();
    await click('Select all');
    expect(count()).toBe('4/4 selected · removing an app takes its leftovers too');
    await search('slack');
    await click('Deselect all');
    await search('');
    expect(count()).toBe('0/4 selected · removing an app takes its leftovers too');
    expect(screen.queryByTestId('uninstall-bar')).toBeNull();
  });
});

describe('an app that is only a link', () => {
  it('says so and where the app lies, and offers nothing to tick or uninstall', async () => {
    await openWithApps([...APPS, linked]);
    const row = rowOf('Notely');
    const line = within(row).getByTestId('app-leftovers');
    expect(line.textContent).toBe('Only a link to the app at ~/Tools/Notely.app, which stays there');
    // The sentence wraps rather than lose where the app lies.
    expect(line.style.whiteSpace).not.toBe('nowrap');
    expect(line.style.textOverflow).toBe('');
    expect(within(row).queryByRole('button', { name: 'Uninstall' })).toBeNull();
    // Its details say why nothing goes, and ask for nothing.
    await click('▾ Details', row);
    expect(within(row).getByTestId('leftover-details').textContent).toBe(
      'Nothing gets removed: this is only a link to the app at ~/Tools/Notely.app, which keeps its leftovers there.',
    );
    expect(within(row).queryAllByRole('checkbox')).toHaveLength(1);
    expect(fake().count('app_leftovers')).toBe(0);
    expect(tick('Notely').getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(row.firstChild);
    fireEvent.keyDown(tick('Notely'), { key: ' ' });
    await settle();
    expect(tick('Notely').getAttribute('aria-checked')).toBe('false');
    expect(count()).toBe('0/5 selected · removing an app takes its leftovers too');
    expect(screen.queryByTestId('uninstall-bar')).toBeNull();
    // Alone under a search, "Select all" has nothing to take.
    await search('notely');
    await click('Select all');
    expect(screen.queryByTestId('uninstall-bar')).toBeNull();
  });

  it('among others is left out of the bar, the dialog\'s names and total, and the request', async () => {
    const others = [app('Slack', 512_000_000, 415_000_000, 2), app('Zoom', 289_000_000, 61_000_000, 40)];
    await openWithApps([...others, linked]);
    await click('Select all');
    expect(count()).toBe('2/3 selected · removing an app takes its leftovers too');
    expect(screen.getByTestId('uninstall-bar').textContent).toContain('2 apps · 1.3 GB incl. leftovers');
    expect(screen.getByRole('button', { name: 'Deselect all' })).toBeTruthy();
    await click('Uninstall Selected (2)');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('2 apps to Trash?');
    expect(dialog.textContent).toContain('Slack, Zoom will be moved to Trash with their leftovers (1.3 GB total).');
    expect(dialog.textContent).not.toContain('Notely');
    await click('Uninstall', dialog);
    expect(fake().lastArgs('uninstall_apps')).toEqual({ paths: ['/Applications/Slack.app', '/Applications/Zoom.app'] });
  });

  it('a tick kept from before the entry became a link counts no more', async () => {
    await openWithApps([app('Notely', 9_000_000, 0, 3, `${HOME}/Applications/Notely.app`)]);
    fireEvent.click(tick('Notely'));
    await settle();
    expect(screen.getByTestId('uninstall-bar')).toBeTruthy();
    // A clean elsewhere took an app's cache: the list is measured again, the ticks stay.
    await emit('clean://progress', {
      path: `${HOME}/Library/Caches/Notely`, name: 'Notely', size: 1, verb: 'freed', detail: '',
      freed_bytes: 1, trashed_bytes: 0, done: 1, total: 1, job: 61,
    });
    await emit('clean://done', { freed_bytes: 1, trashed_bytes: 0, skipped: [], job: 61 });
    await emit('apps://item', linked);
    await emit('apps://done', null);
    expect(tick('Notely').getAttribute('aria-checked')).toBe('false');
    expect(screen.queryByTestId('uninstall-bar')).toBeNull();
  });
});

describe('two copies of one app', () => {
  const MB = 1_000_000;
  const shared = (user) => [
    { path: `${HOME}/Library/Application Support/com.acme`, size: 100 * MB, used_by: [user] },
    { path: `${HOME}/Library/Preferences/com.acme.plist`, size: 2 * MB, used_by: [user] },
  ];
  const first = `${HOME}/Applications/Acme.app`;
  const second = `${HOME}/Applications/Acme 2.app`;
  const copy = (name, path, other, own) => ({
    ...app(name, 50 * MB, 10 * MB, 2, path),
    leftover_count: 1,
    leftovers: [{ path: `${HOME}/Library/Caches/${own}`, size: 10 * MB, used_by: [] }, ...shared(other)],
  });
  const COPIES = [copy('Acme', first, second, 'Acme'), copy('Acme 2', second, first, 'Acme 2')];

  it('count what they share once, and only when every copy that uses it goes', async () => {
    await openWithApps(COPIES);
    expect(within(rowOf('Acme 2')).getByTestId('app-leftovers').textContent).toBe(
      '+ 10 MB leftovers · caches · 102 MB kept for another copy',
    );
    fireEvent.click(tick('Acme 2'));
    await settle();
    expect(screen.getByTestId('uninstall-bar').textContent).toContain('1 app · 60 MB incl. leftovers');
    fireEvent.click(tick('Acme'));
    await settle();
    expect(screen.getByTestId('uninstall-bar').textContent).toContain('2 apps · 222 MB incl. leftovers');
    await click('Uninstall Selected (2)');
    expect(screen.getByRole('dialog').textContent).toContain('Acme, Acme 2 will be moved to Trash with their leftovers (222 MB total).');
  });

  it('show in the details what another copy still uses, never ticked, never sent', async () => {
    installFakeBridge({ answers: { app_leftovers: COPIES[1].leftovers } });
    await openWithApps(COPIES);
    const row = rowOf('Acme 2');
    await click('▾ Details', row);
    const lines = within(screen.getByTestId('leftover-details')).getAllByTestId('leftover-row');
    expect(lines.map((l) => within(l).getByRole('checkbox').getAttribute('aria-checked'))).toEqual(['true', 'false', 'false']);
    expect(lines[1].textContent).toContain('Kept: another copy at ~/Applications/Acme.app still uses it.');
    expect(lines[1].textContent).not.toContain('Check first');
    expect(within(lines[1]).getByRole('checkbox').getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(lines[1]);
    fireEvent.keyDown(within(lines[2]).getByRole('checkbox'), { key: ' ' });
    await settle();
    expect(within(lines[1]).getByRole('checkbox').getAttribute('aria-checked')).toBe('false');
    expect(screen.getByTestId('detail-total').textContent).toBe('60 MB total');
    await click('Uninstall', row);
    await click('Uninstall', screen.getByRole('dialog'));
    expect(fake().lastArgs('uninstall_items')).toEqual({ paths: [second, `${HOME}/Library/Caches/Acme 2`] });
  });
});

describe('an app row\'s details', () => {
  const leftovers = [
    { path: `${HOME}/Library/Application Support/Slack`, size: 300_000_000, used_by: [] },
    { path: `${HOME}/Library/Caches/com.tinyspeck.slackmacgap`, size: 100_000_000, used_by: [] },
    { path: `${HOME}/Library/Preferences/com.tinyspeck.slackmacgap.plist`, size: 15_000_000, used_by: [] },
  ];

  it('sends exactly the app and the leftovers left ticked', async () => {
    installFakeBridge({ answers: { app_leftovers: leftovers } });
    await openWithApps();
    const row = rowOf('Slack');
    await click('▾ Details', row);
    expect(fake().lastArgs('app_leftovers')).toEqual({ appPath: '/Applications/Slack.app' });
    const details = screen.getByTestId('leftover-details');
    const lines = within(details).getAllByTestId('leftover-row');
    expect(lines.map((l) => within(l).getByRole('checkbox').getAttribute('aria-checked'))).toEqual(['true', 'true', 'true']);
    expect(lines[0].textContent).toContain('App data');
    expect(lines[0].textContent).toContain('Check first');
    expect(lines[1].textContent).toContain('Cache');
    expect(lines[2].textContent).toContain('Settings');
    expect(within(details).getByTestId('detail-total').textContent).toBe('927 MB total');

    fireEvent.click(lines[1]);
    await settle();
    expect(within(details).getByTestId('detail-total').textContent).toBe('827 MB total');
    // Ticking a leftover leaves the app's own tick alone.
    expect(tick('Slack').getAttribute('aria-checked')).toBe('false');

    await click('Uninstall', row);
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Uninstall Slack?');
    expect(dialog.textContent).toContain('Slack and 2 checked leftovers (827 MB total) will move to the Trash');
    await click('Uninstall', dialog);
    expect(fake().lastArgs('uninstall_items')).toEqual({
      paths: ['/Applications/Slack.app', leftovers[0].path, leftovers[2].path],
    });
    expect(fake().count('uninstall_apps')).toBe(0);
  });

  it('takes the whole app while the details are closed or still finding leftovers', async () => {
    installFakeBridge({ hold: ['app_leftovers'] });
    await openWithApps();
    const row = rowOf('Zoom');
    await click('Uninstall', row);
    expect(within(screen.getByRole('dialog')).getByRole('heading').textContent).toBe('1 app to Trash?');
    await click('Cancel', screen.getByRole('dialog'));

    await click('▾ Details', row);
    expect(screen.getByText('Finding leftovers…')).toBeTruthy();
    await click('Uninstall', row);
    await click('Uninstall', screen.getByRole('dialog'));
    expect(fake().lastArgs('uninstall_apps')).toEqual({ paths: ['/Applications/Zoom.app'] });
  });

  it('asks again for a row the search hid, and says when there are none', async () => {
    installFakeBridge({ answers: { app_leftovers: [] } });
    await openWithApps();
    await click('▾ Details', rowOf('Zoom'));
    expect(screen.getByText('No leftovers found, just the app itself.')).toBeTruthy();
    await search('slack');
    await search('');
    expect(screen.queryByTestId('leftover-details')).toBeNull();
    await click('▾ Details', rowOf('Zoom'));
    expect(fake().count('app_leftovers')).toBe(2);
  });
});

describe('app icons', () => {
  it('draws an icon, or the coloured letter of an app without one, and asks again after a failure', async () => {
    appIconCache.clear();
    installFakeBridge({
      answers: {
        app_icon: ({ bundle }) => {
          if (bundle.endsWith('Zoom.app')) return '';
          if (bundle.endsWith('Figma.app')) throw 'no icon today';
          return TINY_PNG;
        },
      },
    });
    await openWithApps();
    expect(within(rowOf('Slack')).getByTestId('app-icon').getAttribute('src')).toBe(TINY_PNG);
    const zoom = within(rowOf('Zoom')).getByTestId('app-icon-fallback');
    expect(zoom.textContent).toBe('Z');
    expect(zoom.firstChild.style.background).toBe('rgb(20, 126, 251)');
    expect(within(rowOf('Figma')).getByTestId('app-icon-fallback').textContent).toBe('F');
    expect(fake().count('app_icon')).toBe(4);

    await open('Overview');
    await open('Uninstall apps');
    // Answers, also "", are kept for the page; a failure is not.
    expect(fake().invocations('app_icon').slice(4).map((m) => m.args.bundle)).toEqual([`${HOME}/Applications/Figma.app`]);
  });
});

describe('the uninstaller\'s rules', () => {
  const now = Date.UTC(2026, 5, 1);
  it.each([
    [45, '1m ago', 1],
    [29, '29d ago', 0],
    [1, '1d ago', 0],
    [0, 'Today', 0],
    [-3, 'Today', 0],
    [180, '6m ago', 6],
    [400, '1y ago', 13],
  ])('last used %i days ago reads %s (%i months)', (days, label, months) => {
    expect(lastUsedAge(now - days * DAY - 1000, now)).toEqual({ label, months });
  });

  it('an app without a record has none, and sorts first', () => {
    expect(lastUsedAge(null, now)).toEqual({ label: 'No record', months: 999 });
    expect(lastUsedAge(0, now)).toEqual({ label: 'No record', months: 999 });
    const old = { name: 'Old', last_used_ms: now - 65 * DAY };
    const older = { name: 'Older', last_used_ms: now - 80 * DAY };
    const none = { name: 'None', last_used_ms: null };
    expect(shownApps([old, older, none], '', 'date', now).map((a) => a.name)).toEqual(['None', 'Older', 'Old']);
  });

  it.each([
    ['A', '#f7b500'],
    ['Safari', '#34c759'],
    ['Zoom', '#147efb'],
  ])('the avatar of %s is %s', (name, colour) => {
    expect(avatarColour(name)).toBe(colour);
  });

  it.each([
    [`${HOME}/Library/Application Support/X`, 'App data', true],
    [`${HOME}/Library/Group Containers/group.x`, 'Shared app data', true],
    [`${HOME}/Library/Preferences/com.x.plist`, 'Settings', false],
    [`${HOME}/Library/Caches/com.x`, 'Cache', false],
    [`${HOME}/Library/LaunchAgents/com.x.agent.plist`, 'Starts at login', false],
    ['/Applications/X.app', 'Application', false],
    [`${HOME}/x.plist`, 'Settings', false],
    [`${HOME}/.x-data`, 'App file', true],
  ])('%s is %s', (path, label, checkFirst) => {
    expect(leftoverKind(path)).toMatchObject({ label, checkFirst });
  });
});

describe("the uninstaller's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('uninstall', name));
});
