import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { HOME, HOSTILE_NAMES, click, emit, fake, heading, mountApp, open, runScan, settle, historyEntry as entry } from '../../testing/appHarness.jsx';
import { SOURCES, TRASH_REASON, installFakeBridge, scanItem, sourceResult } from '../../testing/fakeBridge.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const trashItems = (n, size = (i) => (n - i) * 1_000_000) =>
  Array.from({ length: n }, (_, i) => scanItem(`${HOME}/.Trash/file ${i + 1}.zip`, 'trash', size(i), 'green', TRASH_REASON));

const rows = () => screen.queryAllByTestId('trash-row');
// Role queries over 45 rows are slow in jsdom; these buttons are found by their text.
const textButton = (text) => screen.getByText(text, { selector: 'button' });
async function press(text) {
  fireEvent.click(textButton(text));
  await settle();
}
const selectedLine = () => screen.getByTestId('trash-selected').textContent;

describe('the Trash screen', () => {
  // With nothing below, the line points at no list.
  it.each([
    [0, '0 items'],
    [1, '1 item. One folder can hold many gigabytes; sizes listed below'],
  ])('with %i item(s) in the Trash reads "%s"', async (n, line) => {
    installFakeBridge({ answers: { list_trash: trashItems(n) } });
    await mountApp();
    await open('Trash');
    expect(screen.getByTestId('trash-count').textContent).toBe(line);
    expect(rows()).toHaveLength(n);
    expect(textButton('Empty Trash').disabled).toBe(n === 0);
  });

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

  it('"Show all" of a long Trash draws a few hundred rows at once and the rest frame by frame, under a line that says how far it is', async () => {
    installFakeBridge({ answers: { list_trash: trashItems(450, () => 1_000) } });
    await mountApp();
    await open('Trash');
    // The frames come when the test says.
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
    const drawing = () => screen.queryByTestId('trash-drawing');
    const nextFrame = () => act(() => vi.advanceTimersToNextFrame());
    await press('Show all');
    expect(rows()).toHaveLength(240);
    expect(drawing().textContent).toBe('Listing 240 of 450 items…');
    // Above the rows, where it is seen.
    expect(drawing().compareDocumentPosition(rows()[0]) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(screen.queryByTestId('trash-more')).toBeNull();
    await nextFrame();
    expect(rows()).toHaveLength(440);
    expect(drawing().textContent).toBe('Listing 440 of 450 items…');
    await nextFrame();
    expect(rows()).toHaveLength(450);
    expect(drawing()).toBeNull();
    await nextFrame();
    expect(rows()).toHaveLength(450);
    // The rows drawn last act as the first do.
    fireEvent.click(screen.getByRole('checkbox', { name: 'file 450.zip' }));
    expect(selectedLine()).toBe('1 selected · 1 KB');
  });

  it('a listing that takes more than a moment says the Trash is being listed again; a quick one says nothing', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    installFakeBridge({ answers: { list_trash: trashItems(2) } });
    await mountApp();
    await open('Trash');
    const note = () => screen.queryByTestId('trash-listing')?.textContent ?? null;
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(note()).toBeNull();
    // Back from another app the Trash is listed again; this time it takes a while.
    fake().hold('list_trash');
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(399));
    expect(note()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(note()).toBe('Listing the Trash again… the items below are from the last listing.');
    expect(rows()).toHaveLength(2);
    await act(() => fake().release('list_trash', trashItems(3)));
    await settle();
    expect(note()).toBeNull();
    expect(rows()).toHaveLength(3);
  });

  it('calls only what is there recoverable: not an empty Trash, not an item the clean would refuse', async () => {
    const mac = vi.spyOn(window.navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5)');
    try {
      await showState('trash', 'empty');
      const subtitle = () => screen.getByTestId('trash-subtitle').textContent;
      expect(subtitle()).toMatch(/^The Trash is empty\. Items Quvel moved sit alongside/);
      expect(subtitle()).not.toMatch(/recoverable/);
      expect(screen.getByTestId('trash-label').textContent).toBe('In Trash');

      // As the native side lists it: red, with the clean's own sentence.
      const refused = `Refused: ${HOME}/.Trash/old folder holds another disk mounted at ${HOME}/.Trash/old folder/inner/disk`;
      const held = scanItem(`${HOME}/.Trash/old folder`, 'trash', 5_000_000, 'red', refused);
      fake().answer('list_trash', () => [held, ...trashItems(1)]);
      await open('Overview');
      await open('Trash');
      expect(subtitle()).toMatch(
        /^Everything here but the item marked never removed is still recoverable\. Put anything back with Finder's own "Put Back\." Quvel never removes it, and its row says why\. /,
      );
      expect(rows()[0].textContent).toContain('Never removed');
      // Whole, with the home folder as "~": the end of it says where the disk is.
      const reason = within(rows()[0]).getByTestId('trash-row-reason');
      expect(reason.textContent).toBe('Refused: ~/.Trash/old folder holds another disk mounted at ~/.Trash/old folder/inner/disk');
      expect(reason.style.whiteSpace).not.toBe('nowrap');
      expect(rows()[1].textContent).not.toContain('Never removed');
      // It is in neither the recoverable total nor the count, and nothing offers to delete it.
      expect(screen.getByTestId('trash-label').textContent).toBe('In Trash · recoverable');
      expect(screen.getByTestId('trash-total').textContent).toBe('1 MB');
      expect(screen.getByTestId('trash-count').textContent).toBe(
        '1 item · 1 more Quvel never removes. One folder can hold many gigabytes; sizes listed below',
      );
      expect(screen.queryByRole('button', { name: 'Delete old folder permanently' })).toBeNull();
      fireEvent.click(screen.getByRole('checkbox', { name: 'old folder' }));
      expect(selectedLine()).toBe('0 selected');
      await press('Select all');
      expect(selectedLine()).toBe('1 selected · 1 MB');
      expect(textButton('Deselect all')).toBeTruthy();
      await press('Empty Trash');
      const dialog = screen.getByRole('dialog');
      expect(within(dialog).getByRole('heading').textContent).toBe('Delete 1 item permanently?');
      await click('Delete Permanently', dialog);
      expect(fake().lastArgs('start_clean').items.map((i) => i.path)).toEqual([`${HOME}/.Trash/file 1.zip`]);
    } finally {
      mac.mockRestore();
    }
  });

  it('offers nothing to empty when every item is one Quvel never removes', async () => {
    const refused = `Refused: ${HOME}/.Trash/Mail backup is protected`;
    installFakeBridge({ answers: { list_trash: [scanItem(`${HOME}/.Trash/Mail backup`, 'trash', 5_000_000, 'red', refused)] } });
    await mountApp();
    await open('Trash');
    expect(screen.getByTestId('trash-subtitle').textContent).toMatch(/^Everything here but the item marked never removed/);
    expect(screen.getByTestId('trash-label').textContent).toBe('In Trash');
    expect(screen.getByTestId('trash-total').textContent).toBe('0 B');
    expect(textButton('Empty Trash').disabled).toBe(true);
    expect(textButton('Select all')).toBeTruthy();
    await press('Select all');
    expect(selectedLine()).toBe('0 selected');
  });

  it('says it is measuring until the listing arrives, and nothing of what is recoverable', async () => {
    await showState('trash', 'measuring');
    const subtitle = () => screen.getByTestId('trash-subtitle').textContent;
    expect(screen.getByTestId('trash-total').textContent).toBe('Measuring…');
    expect(screen.getByTestId('trash-count').textContent).toBe('Quvel is measuring every item in the Trash');
    expect(subtitle()).toBe(
      "Items Quvel moved sit alongside things you deleted yourself. Deleting is permanent, and it always asks first, whether it's one item or everything.",
    );
    await fake().release('list_trash');
    await settle();
    expect(screen.getByTestId('trash-total').textContent).toBe('318 MB');
    expect(subtitle()).toMatch(/^Everything here is still recoverable/);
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

  // Another user's files inside: the row says up front that only a password removes them all,
  // and it is still offered, as the summary after a deletion offers the password.
  it('a row holding another user’s files says it needs an administrator’s password and can still be deleted', async () => {
    const installer = scanItem(`${HOME}/.Trash/Installer`, 'trash', 5_000_000, 'green', TRASH_REASON, undefined, 'entry', true);
    const mine = scanItem(`${HOME}/.Trash/mine.zip`, 'trash', 1_000_000, 'green', TRASH_REASON);
    installFakeBridge({ answers: { list_trash: [installer, mine] } });
    await mountApp();
    await open('Trash');
    expect(within(rows()[0]).getByTestId('trash-row-admin').textContent).toBe(" · Needs an administrator's password");
    expect(within(rows()[1]).queryByTestId('trash-row-admin')).toBeNull();
    await click('Delete Installer permanently');
    await click('Delete Permanently', screen.getByRole('dialog'));
    expect(fake().lastArgs('start_clean').items.map((i) => i.path)).toEqual([installer.path]);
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
    // Once as the screen opened, once by the store after the clean: the screen shows the
    // store's listing and asks nothing more itself.
    expect(fake().count('list_trash')).toBe(2);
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

describe("the Trash screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('trash', name));
});
