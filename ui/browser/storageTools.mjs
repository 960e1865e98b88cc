// The Documents, Space map and Screenshots screens in the real browser, on
// the fake bridge: names that would be markup, a path with quotes in a
// selector, thumbnails drawn in the page. Taken once the main road and the
// screens after it are done (afterSummary.mjs).
import { expectText, heading, navTo, press, problems } from './page.mjs';

// Runs in the page: answers for the three screens, the fake's hostile home's records.
// Thumbnails are drawn on a canvas, as data URLs.
function installAnswers({ home }) {
  const F = window.QuvelFake;
  const fake = window.__fake;
  const now = Date.now();
  const listings = F.hostileListings(home);
  const sizes = F.hostileSpaceSizes(home);
  fake.settings = { ...fake.settings, whitelist: [`${home}/Work`] };
  fake.answer('list_space', ({ path }) => listings[path] ?? { path, entries: [] });
  // The home's folders measured; their Applications only with `all`.
  window.__sizeHome = (all) => {
    for (const [path, size] of Object.entries(sizes)) if (all || path !== `${home}/Applications`) fake.emit('space://size', { path, size });
  };

  fake.answer('scan_downloads_all', F.hostileDownloads(home, now));
  fake.answer('scan_unsupported_apps', [
    F.docFile('/Applications/OldTool.app', 140_000_000, now - 300 * 86_400_000, 'Intel-only (x86_64), runs under Rosetta'),
  ]);
  window.__dupes = () => fake.emit('dupes://done', F.hostileDupReport(home, now));

  const shots = F.hostileScreenshots(home, now);
  fake.answer('list_screenshots', shots);
  const hues = [212, 28, 280, 145, 350];
  fake.answer('screenshot_thumb', ({ path, size }) => {
    const i = Math.max(0, shots.findIndex((s) => s.path === path));
    const canvas = document.createElement('canvas');
    canvas.width = Math.min(size, 480);
    canvas.height = Math.round(canvas.width * 0.625);
    const g = canvas.getContext('2d');
    const grad = g.createLinearGradient(0, 0, canvas.width, canvas.height);
    grad.addColorStop(0, `hsl(${hues[i]}, 70%, 55%)`);
    grad.addColorStop(1, `hsl(${hues[i] + 40}, 70%, 30%)`);
    g.fillStyle = grad;
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = 'rgba(255, 255, 255, 0.85)';
    g.fillRect(canvas.width * 0.08, canvas.height * 0.1, canvas.width * 0.84, canvas.height * 0.12);
    g.fillRect(canvas.width * 0.08, canvas.height * 0.32, canvas.width * 0.5, canvas.height * 0.5);
    return canvas.toDataURL('image/png');
  });
}

export async function storageToolsFlow(page, { home, hostile }) {
  await page.evaluate(installAnswers, { home });

  await navTo(page, 'Documents');
  await heading(page, 'Documents');
  await page.getByText('Scanning…').waitFor();
  await page.evaluate(() => window.__dupes());
  await page.getByRole('checkbox', { name: 'Holiday.mov' }).click();
  await page.getByText('1 selected · 3.4 GB').waitFor();
  await page.getByRole('tab', { name: 'Duplicates' }).click();
  await page.getByRole('checkbox', { name: hostile[0] }).click();
  await page.getByRole('checkbox', { name: hostile[0] }).hover();
  await page.getByRole('tooltip').waitFor();
  await page.mouse.move(5, 5);
  // "Select all" leaves the kept copy; ticking it too, the dialog says every copy goes.
  await press(page, 'Select all');
  const kept = page.getByRole('checkbox', { name: 'Report final.pdf in ~/Documents' });
  if ((await kept.getAttribute('aria-checked')) !== 'false') problems.push('"Select all" took the kept copy');
  await kept.click();
  await press(page, 'Delete Permanently');
  await page.getByText('This deletes every copy of Report final.pdf: no copy of it stays on this Mac.', { exact: false }).waitFor();
  await press(page.getByRole('dialog'), 'Cancel');
  await press(page, 'Deselect all');
  await page.getByRole('checkbox', { name: hostile[0] }).click();
  await page.getByRole('tab', { name: 'Downloads' }).click();
  await page.getByRole('checkbox', { name: 'Makefile' }).waitFor();
  await expectText(page, hostile[0]);
  await page.getByRole('checkbox', { name: hostile[0] }).click();
  await press(page, 'Move to Trash');
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: '1 item to Trash?' }).waitFor();
  await press(dialog, 'Cancel');

  await navTo(page, 'Space map');
  await heading(page, 'Space map');
  await page.getByText('measuring, sorts when done', { exact: false }).waitFor();
  await page.evaluate(() => window.__sizeHome(false));
  await page.getByRole('checkbox', { name: 'Movie export.mov' }).click();
  await page.getByRole('checkbox', { name: 'Library', exact: true }).click();
  await page.getByRole('button', { name: `Find ${hostile[1]} below, 4.8 GB` }).click();
  // The one row of that path lights up for a moment, its background easing in.
  await page
    .waitForFunction((path) => {
      const rows = [...document.querySelectorAll('[data-path]')].filter((r) => r.dataset.path === path);
      return rows.length === 1 && getComputedStyle(rows[0]).backgroundColor !== 'rgba(0, 0, 0, 0)';
    }, `${home}/${hostile[1]}`)
    .catch(() => problems.push('the flashed row is never lit, or not its one row'));
  await page.evaluate(() => window.__sizeHome(true));
  await page.getByText(' in this folder', { exact: false }).waitFor();
  const chips = await page.getByTestId('locked-chip').allTextContents();
  if (chips.join('|') !== 'Protected by you') problems.push(`the protected folder reads ${chips.join(', ')}`);
  await page.getByText('scans', { exact: true }).first().click();
  await page.getByText('and 15 more', { exact: false }).waitFor();
  const cut = await page.locator('[data-testid="space-file"] span').evaluateAll((spans) =>
    spans.filter((s) => s.textContent.includes('_') && s.scrollHeight > s.clientHeight).map((s) => s.textContent),
  );
  if (cut.length) problems.push(`file names cut off below: ${cut.slice(0, 3).join(', ')}`);
  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await page.getByTestId('locked-chip').waitFor();
  await page.getByRole('button', { name: 'Macintosh HD' }).click();
  await page.getByRole('checkbox', { name: 'System', exact: true }).waitFor();
  await page.getByText('Applications', { exact: true }).first().click();
  await page.getByText('0 B in this folder · 0 folders').waitFor();
  await page.keyboard.press('Control+BracketLeft');
  await page.getByRole('checkbox', { name: 'System', exact: true }).waitFor();
  await page.keyboard.press('Meta+BracketRight');
  await page.getByText('0 B in this folder · 0 folders').waitFor();

  await navTo(page, 'Screenshots');
  await page.getByRole('heading', { name: /^Screenshots · /, level: 1 }).waitFor();
  await page.locator('[data-testid="shot-card"] img').nth(4).waitFor();
  await page.getByRole('checkbox').nth(1).click();
  await page.getByRole('checkbox').nth(2).click();
  await page.getByRole('button', { name: 'Clear selection' }).waitFor();
  await page.getByRole('button', { name: shotName(hostile) }).click();
  await page.getByRole('complementary', { name: 'Preview' }).waitFor();
  await page.keyboard.press('ArrowRight');
  await page.getByTestId('preview-position').getByText('4 of 5').waitFor();
  await page.keyboard.press('ArrowLeft');
  await press(page, 'Trash selected');
  await page.getByRole('dialog').getByRole('heading', { name: '2 screenshots to Trash?' }).waitFor();
  await press(page.getByRole('dialog'), 'Cancel');
  await page.evaluate(() => window.__fake.answer('list_screenshots', []));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.getByText('No screenshots left. New ones show up here on their own.').waitFor();
}

const shotName = (hostile) => `Screen Shot ${hostile[0]}.png`;
