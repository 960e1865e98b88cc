// The uninstaller (its rows, an app's details and leftovers, its confirmation, a
// measure that finds none), the health monitor's Quit and the settings screen
// (a delay saved, the update check), on the first page after the main road.
import { fake, heading, navTo, polled, press, problems } from './page.mjs';

export async function appsMonitorSettings(page, { home: HOME, hostile: HOSTILE }) {
  await navTo(page, 'Uninstall apps');
  await heading(page, 'Select apps to remove');
  await fake(page, ([home, hostile]) => {
    const day = 86_400_000;
    // The sample's ages counted back from today, so the badges read as on a real Mac; Zoom
    // has no icon of its own and shows its letter.
    const ages = { Slack: 2 * day, Zoom: 40 * day };
    const apps = [
      ...window.QuvelFake.sampleApps(home).map((a) => ({ ...a, last_used_ms: a.name in ages ? Date.now() - ages[a.name] : a.last_used_ms })),
      { path: `/Applications/${hostile}.app`, name: hostile, bundle_id: '', size: 84_000_000, leftover_bytes: 0, last_used_ms: Date.now() - 400 * day },
    ];
    window.__fake.answer('app_icon', ({ bundle }) => (bundle.endsWith('/Zoom.app') ? '' : window.QuvelFake.TINY_PNG));
    for (const a of apps) window.__fake.emit('apps://item', a);
    window.__fake.emit('apps://item', apps[0]);
    window.__fake.emit('apps://done', null);
  }, [HOME, HOSTILE[0]]);
  const appRows = await page.getByTestId('app-row').count();
  if (appRows !== 4) problems.push(`the uninstaller lists ${appRows} apps, not 4`);
  await page.getByRole('checkbox', { name: 'Zoom' }).click();
  const slack = page.getByTestId('app-row').filter({ has: page.getByRole('checkbox', { name: 'Slack' }) });
  await slack.hover();
  await slack.getByRole('button', { name: '▾ Details' }).click();
  await page.getByTestId('leftover-row').nth(1).click();
  await page.getByText('Will move to Trash').waitFor();
  await slack.getByRole('button', { name: 'Uninstall', exact: true }).click();
  await page.getByRole('dialog').getByRole('heading', { name: 'Uninstall Slack?' }).waitFor();
  await press(page.getByRole('dialog'), 'Cancel');
  // Measured again and nothing found: the screen says so instead of staying blank.
  await press(page, '↻ Refresh');
  await fake(page, () => window.__fake.emit('apps://done', null));
  await page.getByText('No apps to remove').waitFor();

  await navTo(page, 'Monitor System Health');
  await heading(page, 'Monitor system health');
  await page.getByTestId('process-row').first().waitFor();
  await polled(page, (await fake(page, () => window.__fake.count('system_health'))) + 1); // for the trend lines
  await page.getByRole('button', { name: 'Quit Safari' }).click();
  const quit = await fake(page, () => window.__fake.lastArgs('quit_app'));
  if (quit?.pid !== 611) problems.push(`Quit sent ${JSON.stringify(quit)}`);

  await navTo(page, 'Settings');
  await heading(page, 'Settings');
  await press(page, '30 days');
  await press(page, 'Check now');
  await page.getByText('is the current version.', { exact: false }).waitFor();
  const saved = await fake(page, () => window.__fake.settings.auto_empty_days);
  if (saved !== 30) problems.push(`the settings saved auto_empty_days ${saved}`);
}
