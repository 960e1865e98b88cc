// The menu-bar panel's page at its window's size, through a quick clean from
// its first record to its end, then an opening that finds no app running. It
// is shot from its states (states.mjs).
import { fake, press, problems, settled } from './page.mjs';

// `install(options)`: the init script that installs the fake, with its options.
export async function panelView(context, url, { fakeSource, install, options }) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 340, height: 580 });
  page.on('pageerror', (e) => problems.push(`panel page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.location()?.url?.endsWith('/favicon.ico')) problems.push(`panel console: ${m.text()}`);
  });
  await page.addInitScript({ content: `${fakeSource}\nwindow.QuvelFake = QuvelFake;` });
  await page.addInitScript(install, options);
  await page.goto(new URL("index.html?panel=1", url).href);
  await page.getByText('Using the most memory').waitFor();
  await page.getByText('Slack').waitFor();
  await settled(page);
  await press(page, 'Quick Clean');
  await fake(page, () => {
    window.__fake.emit('clean://progress', {
      path: '/Users/ann/Library/Caches/Google', name: 'Google', size: 845_000_000, verb: 'freed', detail: '',
      freed_bytes: 845_000_000, trashed_bytes: 0, done: 2, total: 5, job: window.__fake.lastJob,
    });
  });
  await page.getByText('Cleaning… 2/5').waitFor();
  await fake(page, () =>
    window.__fake.emit('clean://done', { freed_bytes: 2_085_000_000, trashed_bytes: 0, skipped: [], job: window.__fake.lastJob }),
  );
  await page.getByText('Done: 2.1 GB freed · 0 B to Trash').waitFor();
  // No app running from the Applications folders: the list says so.
  await fake(page, () => {
    window.__fake.answer('mem_stats', { pressure: 'normal', mem_used_pct: 48, cpu_pct: 9, top_apps: [] });
    window.__fake.emit('panel://opened', null);
  });
  await page.getByText('No app from your Applications folders is running.').waitFor();
  const violations = await page.evaluate(() => window.__violations);
  for (const v of violations) problems.push(`panel policy violation: ${v}`);
  await page.close();
}
