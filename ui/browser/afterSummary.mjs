// The first page's journey past the summary: the Trash (40 of its 46 rows, the
// selection, what Quvel moved, a deletion that removed nothing), History (its
// audit log's columns, the page by keyboard), AI models, a scan that finds
// nothing, then the storage tools (storageTools.mjs). The screens are shot
// from their states (states.mjs).
import { expectText, fake, heading, navTo, pagesByKeyboard, press, problems } from './page.mjs';
import { storageToolsFlow } from './storageTools.mjs';

// The audit log's columns line up, whatever width the font gives a name's characters.
async function expectAuditColumns(page) {
  // Each place no longer than its column takes the column's width, the verb follows it.
  const widths = await page.$$eval('[data-testid="audit-place"]', (cells) =>
    cells.filter((c) => c.textContent.length <= 42).map((c) => [c.textContent, Math.round(c.getBoundingClientRect().width)]),
  );
  const apart = widths.filter(([, width]) => width !== widths[0][1]);
  if (widths.length < 2 || apart.length > 0) problems.push(`audit log columns shift: ${JSON.stringify(widths)}`);
}

// `finder`: the sentence of a Trash item only Finder can remove.
export async function afterSummary(page, { home: HOME, hostile: HOSTILE, finder: FINDER }) {
  await navTo(page, 'Trash');
  await heading(page, 'Trash');
  await page.getByTestId('trash-row').nth(39).waitFor();
  const rows = await page.getByTestId('trash-row').count();
  if (rows !== 40) problems.push(`the Trash shows ${rows} rows, not 40`);
  await expectText(page, HOSTILE[0]);
  await expectText(page, HOSTILE[1]);
  await page.getByText('and 6 more', { exact: false }).waitFor();
  await press(page, 'Select all');
  await page.getByTestId('trash-selected').getByText('46 selected', { exact: false }).waitFor();
  await page.getByRole('button', { name: 'Delete 46 selected' }).waitFor();
  const moved = await page.getByTestId('trash-row').filter({ hasText: 'Moved by Quvel' }).count();
  if (moved !== 2) problems.push(`the Trash shows ${moved} items as moved by Quvel, not 2`);
  await press(page, 'Show all');
  await page.getByTestId('trash-row').nth(45).waitFor();
  const renamed = page.getByTestId('trash-row').filter({ hasText: 'Old export 2 2.mov' });
  if ((await renamed.getByText('Moved by Quvel').count()) !== 1) problems.push('an item the Trash renamed is not shown as moved by Quvel');
  await press(page, `Delete ${HOSTILE[1]} permanently`);
  await page.getByRole('dialog').getByRole('heading', { name: 'Delete 1 item permanently?' }).waitFor();
  await press(page.getByRole('dialog'), 'Delete Permanently');
  await page.getByText('Purging safe space…').waitFor();
  await fake(page, ([s]) => window.__reportClean(0, 1000, s), [{ [`${HOME}/.Trash/${HOSTILE[1]}`]: FINDER }]);
  await heading(page, "Couldn't remove 1 item");
  await page.getByRole('button', { name: 'Remove with password…' }).waitFor();
  await press(page, 'Done');
  await heading(page, 'Trash');

  await navTo(page, 'History');
  await heading(page, 'History');
  await page.getByText('Audit log').waitFor();
  await expectText(page, `~/Downloads/${HOSTILE[0]}`);
  await expectAuditColumns(page);
  await pagesByKeyboard(page, 'History');

  await navTo(page, 'AI models');
  await heading(page, 'Unused AI models');
  await page.getByRole('checkbox', { name: 'Hugging Face hub' }).click();
  await page.getByRole('button', { name: 'Move 2.6 GB to Trash' }).waitFor();


  await navTo(page, 'Overview');
  await press(page, 'Scan again');
  await heading(page, 'Scanning your Mac…');
  await fake(page, () => {
    const none = window.QuvelFake.SOURCES.map((s) => window.QuvelFake.sourceResult(s, []));
    window.__fake.runScan({ results: none });
  });
  await heading(page, "You're all clean");

  await storageToolsFlow(page, { home: HOME, hostile: HOSTILE });

  if ((await page.locator('img[src="x"]').count()) > 0) problems.push('a name became an image element');
  const violations = await page.evaluate(() => window.__violations);
  for (const v of violations) problems.push(`policy violation: ${v}`);
}