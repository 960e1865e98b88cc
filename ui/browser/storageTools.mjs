// The Documents, Space map and Screenshots screens in the real browser, on
// the fake bridge: names that would be markup, a path with quotes in a
// selector, thumbnails drawn in the page. Taken once the main road and the
// screens after it are done (afterSummary.mjs).
import { expectText, heading, navTo, press, problems, shot } from './page.mjs';

// Runs in the page: answers for the three screens, built from the fake's own
// record helpers. Thumbnails are drawn on a canvas, as data URLs.
function installAnswers({ home, hostile }) {
  const F = window.QuvelFake;
  const fake = window.__fake;
  const day = 86_400_000;
  const now = Date.now();
  const dir = (path, info = '', locked = false) => F.spaceEntry(path, { is_dir: true, locked, info });
  const listings = {
    [home]: [
      F.spaceEntry(`${home}/${hostile[1]}`, { size: 4_800_000_000 }),
      F.spaceEntry(`${home}/Movie export.mov`, { size: 2_100_000_000 }),
      F.spaceEntry(`${home}/.zsh_history`, { size: 180_000 }),
      dir(`${home}/.cache`),
      dir(`${home}/Applications`, 'Apps you installed for your account only.'),
      dir(`${home}/Desktop`, 'Your Desktop. Quvel only removes what you pick here yourself.'),
      dir(`${home}/Documents`, 'Your documents. Quvel only removes what you pick here yourself.'),
      dir(`${home}/Downloads`, 'Files you downloaded. Quvel lists the large ones it finds.'),
      dir(`${home}/Library`, 'Settings, caches and data of your apps.'),
      dir(`${home}/Movies`, 'Your videos.'),
      dir(`${home}/Music`, 'Your music library.'),
      dir(`${home}/Work`, 'A folder you protect.', true),
      dir(`${home}/scans`),
    ],
    // More folders and files than the lists show, with names an underscore must not lose.
    [`${home}/scans`]: [
      ...Array.from({ length: 40 }, (_, i) => F.spaceEntry(`${home}/scans/scan_${String(i).padStart(5, '0')}.txt`, { size: (40 - i) * 1_200_000 })),
      ...Array.from({ length: 15 }, (_, i) => F.spaceEntry(`${home}/scans/batch_${String(i).padStart(2, '0')}`, { is_dir: true, size: 0 })),
    ].map((e) => (e.is_dir ? { ...e, sizing: false, size: (15 - Number(e.name.slice(-2))) * 9_000_000 } : e)),
    '/': [dir('/Applications'), dir('/Library', '', true), dir('/System', '', true), dir('/Users'), dir('/Volumes')],
  };
  const sizes = {
    [`${home}/Library`]: 38_000_000_000,
    [`${home}/Movies`]: 12_500_000_000,
    [`${home}/Documents`]: 9_100_000_000,
    [`${home}/Downloads`]: 6_300_000_000,
    [`${home}/.cache`]: 5_200_000_000,
    [`${home}/Music`]: 2_700_000_000,
    [`${home}/Desktop`]: 880_000_000,
    [`${home}/Work`]: 640_000_000,
    [`${home}/scans`]: 183_000_000,
  };
  fake.settings = { ...fake.settings, whitelist: [`${home}/Work`] };
  fake.answer('list_space', ({ path }) => ({ path, entries: listings[path] ?? [] }));
  window.__sizeHome = (all) => {
    for (const [path, size] of Object.entries(sizes)) fake.emit('space://size', { path, size });
    if (all) fake.emit('space://size', { path: `${home}/Applications`, size: 1_300_000_000 });
  };

  fake.answer('scan_downloads_all', [
    F.docFile(`${home}/Downloads/${hostile[0]}`, 1_400_000_000, now - 40 * day),
    F.docFile(`${home}/Downloads/holiday.JPG`, 8_400_000, now - 12 * day),
    F.docFile(`${home}/Downloads/Makefile`, 12_000, 0),
  ]);
  fake.answer('scan_unsupported_apps', [
    F.docFile('/Applications/OldTool.app', 140_000_000, now - 300 * day, 'Intel-only (x86_64), runs under Rosetta'),
  ]);
  window.__dupes = () => {
    const copy = (path, t, keep) => F.dupFile(path, 24_000_000, now - t * day, keep);
    fake.emit('dupes://done', {
      groups: [
        {
          files: [
            copy(`${home}/Documents/Report final.pdf`, 1, true),
            copy(`${home}/Downloads/Report final.pdf`, 3, false),
            copy(`${home}/Desktop/${hostile[0]}`, 5, false),
          ],
          wasted: 48_000_000,
        },
      ],
      large: [F.dupFile(`${home}/Movies/Holiday.mov`, 3_400_000_000, now - 90 * day, true)],
      wasted_total: 48_000_000,
    });
  };

  const shots = [
    F.shotRecord(`${home}/Desktop/Screenshot 2026-03-14 at 10.02.11.png`, 2_400_000, now - 3_600_000),
    F.shotRecord(`${home}/Desktop/Screenshot 2026-03-12 at 16.40.02.png`, 1_900_000, now - 2 * day),
    F.shotRecord(`${home}/Downloads/Screen Shot ${hostile[0]}.png`, 3_100_000, now - 9 * day),
    F.shotRecord(`${home}/Desktop/Screenshot 2026-02-02 at 09.15.40.png`, 1_100_000, now - 40 * day),
    F.shotRecord(`${home}/Pictures/Screenshot 2025-12-24 at 18.00.00.png`, 800_000, now - 80 * day),
  ];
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
  await page.evaluate(installAnswers, { home, hostile });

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
  await shot(page, '16-documents-duplicates');
  await page.mouse.move(5, 5);
  // "Select all" leaves the kept copy; ticking it too, the dialog says every copy goes.
  await press(page, 'Select all');
  const kept = page.getByRole('checkbox', { name: 'Report final.pdf in ~/Documents' });
  if ((await kept.getAttribute('aria-checked')) !== 'false') problems.push('"Select all" took the kept copy');
  await kept.click();
  await press(page, 'Delete Permanently');
  await page.getByText('This deletes every copy of Report final.pdf: no copy of it stays on this Mac.', { exact: false }).waitFor();
  await shot(page, '40-documents-every-copy');
  await press(page.getByRole('dialog'), 'Cancel');
  await press(page, 'Deselect all');
  await page.getByRole('checkbox', { name: hostile[0] }).click();
  await page.getByRole('tab', { name: 'Downloads' }).click();
  await page.getByRole('checkbox', { name: 'Makefile' }).waitFor();
  await expectText(page, hostile[0]);
  await shot(page, '17-documents-downloads');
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
  await shot(page, '18-spacemap-measuring');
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
  await shot(page, '39-spacemap-more');
  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await page.getByTestId('locked-chip').waitFor();
  await page.getByRole('button', { name: 'Macintosh HD' }).click();
  await page.getByRole('checkbox', { name: 'System', exact: true }).waitFor();
  await shot(page, '19-spacemap-volume');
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
  await shot(page, '20-screenshots');
  await press(page, 'Trash selected');
  await page.getByRole('dialog').getByRole('heading', { name: '2 screenshots to Trash?' }).waitFor();
  await press(page.getByRole('dialog'), 'Cancel');
  await page.evaluate(() => window.__fake.answer('list_screenshots', []));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.getByText('No screenshots left. New ones show up here on their own.').waitFor();
  await shot(page, '21-screenshots-empty');
}

const shotName = (hostile) => `Screen Shot ${hostile[0]}.png`;
