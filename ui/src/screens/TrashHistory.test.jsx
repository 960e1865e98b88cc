import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { HOME, HOSTILE_NAMES, click, emit, fake, heading, mountApp, open, runScan, settle } from '../testing/appHarness.jsx';
import { SOURCES, TRASH_REASON, installFakeBridge, scanItem, sourceResult } from '../testing/fakeBridge.js';
import { setHome } from '../home.js';
import { cleanupLines } from './HistoryScreen.jsx';
import { formatLogLine, groupCleanups } from './history.js';

const trashItems = (n, size = (i) => (n - i) * 1_000_000) =>
  Array.from({ length: n }, (_, i) => scanItem(`${HOME}/.Trash/file ${i + 1}.zip`, 'trash', size(i), 'green', TRASH_REASON));

const entry = (op, bytes, extra = {}) => ({
  ts_ms: new Date(2026, 2, 14, 9, 5, 7).getTime(),
  op,
  name: extra.name ?? (op === 'DONE' ? '' : 'thing'),
  path: extra.path ?? (op === 'DONE' ? '' : `${HOME}/Library/Caches/thing`),
  bytes,
  detail: extra.detail ?? '',
  ...extra,
});

const rows = () => screen.queryAllByTestId('trash-row');
// Role queries over 45 rows are slow in jsdom; these buttons are found by their text.
const textButton = (text) => screen.getByText(text, { selector: 'button' });
async function press(text) {
  fireEvent.click(textButton(text));
  await settle();
}
const selectedLine = () => screen.getByTestId('trash-selected').textContent;

describe('the Trash screen', () => {
  it('shows 40 of 45 rows and says so, can show the rest, and every action names and hands over all 45', async () => {
    installFakeBridge({ answers: { list_trash: trashItems(45) } });
    await mountApp();
    await open('Trash');
    expect(heading()).toEqual(['Trash']);
    expect(rows()).toHaveLength(40);
    expect(screen.getByTestId('trash-more').textContent).toBe('and 5 more · 15 MBShow all');
    expect(screen.getByTestId('trash-total').textContent).toBe('1.0 GB');
    expect(screen.getByTestId('trash-count').textContent).toBe('45 items. One folder can hold many gigabytes; sizes listed below');
    expect(selectedLine()).toBe('0 selected');
    expect(textButton('Delete selected').disabled).toBe(true);

    await press('Select all');
    expect(selectedLine()).toBe('45 selected · 1.0 GB');
    // The hidden rows are counted where they are hidden, and the button names them all.
    expect(screen.getByTestId('trash-more').textContent).toBe('and 5 more · 15 MB · 5 of them selectedShow all');
    await press('Delete 45 selected');
    let dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Delete 45 items permanently?');
    await click('Cancel', dialog);
    await press('Deselect all');
    expect(selectedLine()).toBe('0 selected');

    await press('Show all');
    expect(rows()).toHaveLength(45);
    expect(screen.queryByTestId('trash-more')).toBeNull();
    fireEvent.click(screen.getByRole('checkbox', { name: 'file 45.zip' }));
    expect(selectedLine()).toBe('1 selected · 1 MB');
    fireEvent.click(screen.getByRole('checkbox', { name: 'file 45.zip' }));

    await press('Empty Trash');
    dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Delete 45 items permanently?');
    expect(dialog.textContent).toContain('This permanently deletes file 1.zip, file 2.zip, file 3.zip and 42 more (1.0 GB) from your Trash and cannot be undone.');
    await click('Delete Permanently', dialog);
    const args = fake().lastArgs('start_clean');
    expect(args.trashConfirmed).toBe(true);
    expect(args.items).toHaveLength(45);
    expect(args.items[44]).toEqual({ path: `${HOME}/.Trash/file 45.zip`, name: 'file 45.zip', size: 1_000_000, category: 'trash', kind: 'entry' });
    expect(screen.getByText('Purging safe space…')).toBeTruthy();
  });

  it('says it is measuring until the listing arrives', async () => {
    installFakeBridge({ hold: ['list_trash'] });
    await mountApp();
    await open('Trash');
    expect(screen.getByTestId('trash-total').textContent).toBe('Measuring…');
    expect(screen.getByTestId('trash-count').textContent).toBe('Quvel is measuring every item in the Trash');
    await fake().release('list_trash');
    await settle();
    expect(screen.getByTestId('trash-total').textContent).toBe('318 MB');
  });

  it.each([
    ['a Mac', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15', true],
    ['Linux', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', false],
  ])('promises Finder\'s "Put Back" only on %s', async (_, agent, promised) => {
    const spy = vi.spyOn(window.navigator, 'userAgent', 'get').mockReturnValue(agent);
    try {
      await mountApp();
      await open('Trash');
      expect(screen.getByTestId('trash-subtitle').textContent.includes('"Put Back."')).toBe(promised);
    } finally {
      spy.mockRestore();
    }
  });

  it('a row’s own button deletes that one item', async () => {
    await mountApp();
    await open('Trash');
    await click('Delete Screen Recording.mov permanently');
    await click('Delete Permanently', screen.getByRole('dialog'));
    expect(fake().lastArgs('start_clean')).toEqual({
      items: [{ path: `${HOME}/.Trash/Screen Recording.mov`, name: 'Screen Recording.mov', size: 88_000_000, category: 'trash', kind: 'entry' }],
      trashConfirmed: true,
    });
  });

  it('items of 0 bytes are listed but "Empty Trash" stays off', async () => {
    installFakeBridge({ answers: { list_trash: trashItems(2, () => 0) } });
    await mountApp();
    await open('Trash');
    expect(rows()).toHaveLength(2);
    expect(screen.getByRole('button', { name: 'Empty Trash' }).disabled).toBe(true);
    fireEvent.click(screen.getByRole('checkbox', { name: 'file 1.zip' }));
    expect(selectedLine()).toBe('1 selected');
    expect(screen.getByRole('button', { name: 'Delete 1 selected' }).disabled).toBe(false);
  });

  it('lists again when a clean ends, and drops what is gone from the selection', async () => {
    const items = trashItems(3);
    installFakeBridge({ answers: { list_trash: items } });
    await mountApp();
    await open('Trash');
    expect(fake().count('list_trash')).toBe(1);
    fireEvent.click(screen.getByRole('checkbox', { name: 'file 1.zip' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'file 3.zip' }));
    expect(selectedLine()).toBe('2 selected · 4 MB');
    fake().answer('list_trash', items.slice(1));
    await emit('clean://done', { freed_bytes: 0, trashed_bytes: 0, skipped: [] });
    // Once for the screen, once for the sidebar's badge.
    expect(fake().count('list_trash')).toBe(3);
    expect(rows()).toHaveLength(2);
    expect(selectedLine()).toBe('1 selected · 1 MB');
  });

  it('tells what Quvel moved by the name it has in the Trash, also renamed there or under a display name, and shows the scan’s reason when the Trash was skipped', async () => {
    const same = 'report.pdf';
    installFakeBridge({
      answers: {
        list_trash: [
          scanItem(`${HOME}/.Trash/${same}`, 'trash', 6, 'green', TRASH_REASON),
          scanItem(`${HOME}/.Trash/${same} 2`, 'trash', 5, 'green', TRASH_REASON, same),
          scanItem(`${HOME}/.Trash/notes 2.txt`, 'trash', 4, 'green', TRASH_REASON),
          scanItem(`${HOME}/.Trash/node_modules`, 'trash', 3, 'green', TRASH_REASON),
          scanItem(`${HOME}/.Trash/whisper`, 'trash', 2, 'green', TRASH_REASON),
          scanItem(`${HOME}/.Trash/mine.txt`, 'trash', 1, 'green', TRASH_REASON),
          scanItem(`${HOME}/.Trash/notes.txt`, 'trash', 1, 'green', TRASH_REASON),
        ],
        read_history: [
          entry('TRASH', 6, { name: same, path: `${HOME}/Documents/${same}` }),
          // The Trash held a notes.txt of the user's: Quvel's landed as "notes 2.txt".
          entry('TRASH', 4, { name: 'notes.txt', path: `${HOME}/Downloads/notes.txt`, trash_name: 'notes 2.txt' }),
          entry('TRASH', 3, { name: 'webapp · node_modules', path: `${HOME}/Projects/webapp/node_modules` }),
          entry('TRASH', 2, { name: 'Whisper models', path: `${HOME}/.cache/whisper/` }),
          entry('FREE', 1, { name: 'mine.txt', path: `${HOME}/Library/Caches/mine.txt` }),
        ],
      },
    });
    await mountApp();
    await runScan({
      results: SOURCES.map((s) => sourceResult(s, [], s === 'trash' ? "Couldn't read ~/.Trash: macOS denied permission" : null)),
    });
    await open('Trash');
    expect(rows().map((r) => r.textContent.replace(/\d+ B$/, ''))).toEqual([
      'report.pdfMoved by Quvel',
      'report.pdfMoved by Quvel',
      'notes 2.txtMoved by Quvel',
      'node_modulesMoved by Quvel',
      'whisperMoved by Quvel',
      'mine.txtYou deleted',
      'notes.txtYou deleted',
    ]);
    expect(screen.getByTestId('trash-skipped').textContent).toBe("Skipped: Couldn't read ~/.Trash: macOS denied permission");
  });

  it('the delay picker shows the stored choice and sends the whole settings record', async () => {
    installFakeBridge({ settings: { auto_empty_days: 3, whitelist: [`${HOME}/Work`], unprotected: ['Desktop'] } });
    await mountApp();
    await open('Trash');
    const card = screen.getByTestId('auto-empty');
    const buttons = within(card).getAllByRole('button');
    expect(buttons.map((b) => b.textContent)).toEqual(['Never', '7 days', '14 days', '30 days']);
    expect(buttons.map((b) => b.getAttribute('aria-pressed'))).toEqual(['false', 'false', 'false', 'false']);
    expect(card.textContent).toContain(
      'Off by default. Turning this on makes reclaimed space permanent automatically after the chosen wait, and it cannot be undone afterward. Same setting as Settings → Trash & Safety.',
    );
    await click('7 days', card);
    expect(fake().lastArgs('set_settings')).toEqual({
      settings: { clean_method: 'immediate', auto_empty_days: 7, whitelist: [`${HOME}/Work`], updates_auto: true, unprotected: ['Desktop'] },
    });
    expect(within(card).getByRole('button', { name: '7 days' }).getAttribute('aria-pressed')).toBe('true');
    await click('7 days', card);
    expect(fake().count('set_settings')).toBe(2);
  });

  it('a delay that could not be stored says why and shows the stored one', async () => {
    const sentence = "Quvel couldn't save your settings in /x: Read-only file system (os error 30). What was saved before still holds.";
    installFakeBridge({ settings: { auto_empty_days: 14 }, rejects: { set_settings: sentence } });
    await mountApp();
    await open('Trash');
    const card = screen.getByTestId('auto-empty');
    await click('7 days', card);
    expect(within(card).getByRole('alert').textContent).toBe(sentence);
    expect(within(card).getByRole('button', { name: '14 days' }).getAttribute('aria-pressed')).toBe('true');
    expect(within(card).getByRole('button', { name: '7 days' }).getAttribute('aria-pressed')).toBe('false');
  });

  it('shows hostile names as text', async () => {
    installFakeBridge({
      answers: { list_trash: HOSTILE_NAMES.map((n, i) => scanItem(`${HOME}/.Trash/${n}`, 'trash', 10 - i, 'green', TRASH_REASON)) },
    });
    await mountApp();
    await open('Trash');
    for (const n of HOSTILE_NAMES) {
      expect(screen.getByText(n)).toBeTruthy();
      expect(screen.getByTitle(`Delete ${n} permanently`)).toBeTruthy();
    }
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });
});

describe('history', () => {
  it('groups lines into cleanups by their DONE line, newest first', () => {
    const lines = [
      entry('FREE', 5, { ts_ms: 1 }),
      entry('DONE', 5, { ts_ms: 2 }),
      entry('TRASH', 7, { ts_ms: 3 }),
      entry('ADMIN-DELETE', 0, { ts_ms: 4 }),
      entry('SKIP', 9, { ts_ms: 5 }),
      entry('FREE', 1, { ts_ms: 6 }),
      entry('FREE', 4, { ts_ms: 6, path: `${HOME}/.Trash/old.mov` }),
      // A file the user deleted permanently says so on its line; it lay nowhere near a Trash.
      entry('FREE', 2, { ts_ms: 6, path: `${HOME}/Documents/draft.pages`, detail: 'deleted permanently' }),
      entry('DONE', 8, { ts_ms: 7 }),
      entry('FREE', 100, { ts_ms: 8 }),
    ];
    expect(groupCleanups(lines)).toEqual([
      { when: 7, freed: 7, rebuilds: 1, permanent: 6, trashed: 7, skipped: 1 },
      { when: 2, freed: 5, rebuilds: 5, permanent: 0, trashed: 0, skipped: 0 },
    ]);
    expect(groupCleanups([entry('FREE', 1)])).toEqual([]);
  });

  it.each([
    [entry('DONE', 3, { detail: '1 freed · 2 to Trash · 0 skipped' }), '2026-03-14 09:05:07  DONE   1 B freed · 2 B to Trash · 0 skipped'],
    [
      entry('DONE', 0, { detail: '955756544 freed · 314000000 to Trash · 12 skipped' }),
      '2026-03-14 09:05:07  DONE   956 MB freed · 314 MB to Trash · 12 skipped',
    ],
    [
      entry('DONE', 0, { detail: '2 apps uninstalled · 415000000 to Trash · 0 skipped' }),
      '2026-03-14 09:05:07  DONE   2 apps uninstalled · 415 MB to Trash · 0 skipped',
    ],
    [
      entry('DONE', 0, { detail: '1 apps uninstalled · 415000000 to Trash · 0 skipped' }),
      '2026-03-14 09:05:07  DONE   1 app uninstalled · 415 MB to Trash · 0 skipped',
    ],
    [entry('FREE', 320_000_000, { name: 'Slack', path: 'appcache://Slack' }), `2026-03-14 09:05:07  FREE   ${'Slack'.padEnd(42)} freed    320 MB`],
    [entry('FREE', 845_000_000), `2026-03-14 09:05:07  FREE   ${'~/Library/Caches/thing'.padEnd(42)} freed    845 MB`],
    [entry('TRASH', 2_000), `2026-03-14 09:05:07  TRASH  ${'~/Library/Caches/thing'.padEnd(42)} → Trash  2 KB`],
    [entry('SKIP', 0), `2026-03-14 09:05:07  SKIP   ${'~/Library/Caches/thing'.padEnd(42)} skipped  0 B`],
    [
      entry('FREE', 1, { path: `${HOME}/Library/Application Support/Some Long Vendor Name/Caches` }),
      '2026-03-14 09:05:07  FREE   ~/Library/Application Support/Some Long Vendor Name/Caches freed    1 B',
    ],
    [
      entry('ADMIN-DELETE', 0, { path: `${HOME}/.Trash/x`, detail: 'removed with an administrator password' }),
      `2026-03-14 09:05:07  ADMIN-DELETE  ${'~/.Trash/x'.padEnd(42)} deleted  0 B`,
    ],
  ])('formats %j', (line, text) => {
    setHome(HOME);
    expect(formatLogLine(line)).toBe(text);
  });

  it('with no history shows only the empty line', async () => {
    installFakeBridge({ answers: { read_history: [] } });
    await mountApp();
    await open('History');
    expect(screen.getByText('No cleanups yet. Your first one will appear here.')).toBeTruthy();
    expect(screen.queryByText('Audit log')).toBeNull();
    expect(screen.queryAllByTestId('cleanup')).toEqual([]);
  });

  it('shows each cleanup with its figures and where the space went', async () => {
    installFakeBridge({
      answers: {
        read_history: [
          entry('FREE', 2_000_000_000, { ts_ms: Date.now() - 86_400_000 * 3 }),
          entry('DONE', 2_000_000_000, { ts_ms: Date.now() - 86_400_000 * 3 }),
          entry('FREE', 845_000_000),
          entry('TRASH', 2_200_000_000),
          entry('SKIP', 900_000_000),
          entry('DONE', 3_045_000_000, { ts_ms: Date.now() }),
        ],
      },
    });
    await mountApp();
    await open('History');
    const [newest, older] = screen.getAllByTestId('cleanup');
    // The headline is what left the disk; the Trash is named apart.
    expect(newest.textContent).toMatch(/^Today · .+845 MB freed845 MB freed instantly \(rebuilds\) · 2.2 GB moved to Trash · 1 skippedIn Trash, put back anytime from Finder$/);
    expect(within(newest).getByTestId('cleanup-dot').style.background).toBe('var(--green)');
    expect(older.textContent).toContain('2.0 GB freed instantly (rebuilds) · 0 B moved to Trash');
    expect(older.textContent).not.toContain('skipped');
    expect(older.textContent).toContain('Freed, rebuilds automatically');
    expect(within(older).getByTestId('cleanup-dot').style.background).toBe('var(--text-3)');
    expect(fake().count('read_history')).toBe(1);
  });

  it.each([
    ['only moved to the Trash', { rebuilds: 0, permanent: 0, trashed: 5_000_000, skipped: 0 }, ['5 MB to Trash', '0 B freed instantly (rebuilds) · 5 MB moved to Trash', 'In Trash, put back anytime from Finder']],
    ['only deleted for good', { rebuilds: 0, permanent: 2_000_000, trashed: 0, skipped: 0 }, ['2 MB freed', '2 MB deleted permanently · 0 B moved to Trash', 'Deleted permanently']],
    ['freed caches and deleted files', { rebuilds: 2_000_000, permanent: 1_000_000, trashed: 0, skipped: 2 }, ['3 MB freed', '2 MB freed instantly (rebuilds) · 1 MB deleted permanently · 0 B moved to Trash · 2 skipped', 'Freed; what was deleted permanently does not come back']],
    ['only freed caches', { rebuilds: 4_000_000, permanent: 0, trashed: 0, skipped: 0 }, ['4 MB freed', '4 MB freed instantly (rebuilds) · 0 B moved to Trash', 'Freed, rebuilds automatically']],
  ])('a cleanup that %s is captioned for what it did', (_, cleanup, lines) => {
    const { headline, detail, note } = cleanupLines(cleanup);
    expect([headline, detail, note]).toEqual(lines);
  });

  it('lines without a DONE line make no card but show in the audit log', async () => {
    installFakeBridge({ answers: { read_history: [entry('FREE', 1, { detail: 'auto-empty after 7 days' })] } });
    await mountApp();
    await open('History');
    expect(screen.queryAllByTestId('cleanup')).toEqual([]);
    expect(screen.getByText('Audit log')).toBeTruthy();
    expect(screen.getByTestId('audit-log').textContent).toBe(formatLogLine(entry('FREE', 1)));
  });

  it('the audit log holds the last 200 entries, oldest first', async () => {
    const lines = Array.from({ length: 250 }, (_, i) => entry('FREE', i + 1, { path: `${HOME}/f${i + 1}` }));
    installFakeBridge({ answers: { read_history: lines } });
    await mountApp();
    await open('History');
    const shown = screen.getByTestId('audit-log').textContent.split('\n');
    expect(shown).toHaveLength(200);
    expect(shown[0]).toContain('~/f51 ');
    expect(shown[199]).toContain('~/f250 ');
  });

  it('shows hostile names as text', async () => {
    installFakeBridge({ answers: { read_history: HOSTILE_NAMES.map((n) => entry('TRASH', 1, { name: n, path: `${HOME}/Downloads/${n}` })) } });
    await mountApp();
    await open('History');
    expect(screen.getByTestId('audit-log').textContent).toContain('~/Downloads/<img src=x onerror=alert(1)>.zip');
    expect(screen.getByTestId('audit-log').textContent).toContain('~/Downloads/a"b].png');
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });
});
