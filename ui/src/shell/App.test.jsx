import { StrictMode } from 'react';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { writePref } from '../prefs.js';
import { mailer } from '../mail.js';
import { CATEGORY_IDS } from '../store/categories.js';
import { COMMAND_ARGS, activeFake, installFakeBridge, removeFakeBridge, scanItem } from '../testing/fakeBridge.js';
import App from './App.jsx';
import { manualDelete, manualTrash } from '../handPicked.js';
import { trashScreenshots } from '../screens/screenshots/confirmations.js';
import { deleteTrashItems, emptyTrash } from '../screens/trash/confirmations.js';
import { uninstall, uninstallDetailed } from '../screens/uninstall/confirmations.js';
import { confirmationText } from './confirmations.js';

// Test stand-ins for some screens, so the shell's callbacks can be driven.
const testScreens = vi.hoisted(() => new Map());
vi.mock('../screens/index.js', async (importOriginal) => {
  const mod = await importOriginal();
  const { createElement } = await import('react');
  const SCREENS = {};
  for (const [id, Original] of Object.entries(mod.SCREENS)) {
    SCREENS[id] = (props) => createElement(testScreens.get(id) ?? Original, props);
  }
  return { ...mod, SCREENS };
});

let lastStore = null;
function StoreProbe({ store }) {
  lastStore = store;
  return <p>probe</p>;
}

const HOME = '/Users/ann';
const files = (n) =>
  Array.from({ length: n }, (_, i) => ({ path: `${HOME}/Desktop/f${i}.png`, name: `f${i}.png`, size: 500_000 }));
const app = (name, size, leftover) => ({ path: `/Applications/${name}.app`, name, bundle_id: `x.${name}`, size, leftover_bytes: leftover, last_used_ms: null });

async function settle() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
}

async function mountApp({ onboarded = true } = {}) {
  if (onboarded) writePref('onboarded', '1');
  const view = render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  await settle();
  return view;
}

const nav = () => screen.getByRole('navigation');
const navButton = (name) => within(nav()).getByRole('button', { name: new RegExp(`^${name}`) });
const activeEntries = () =>
  within(nav())
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-current') === 'page')
    .map((b) => b.textContent);

async function scanThenReview() {
  act(() => activeFake().runScan());
  await settle();
  fireEvent.click(navButton('Review list'));
}

beforeEach(() => {
  testScreens.clear();
  lastStore = null;
  testScreens.set('tips', StoreProbe);
  testScreens.set('cleaning', StoreProbe);
});

describe('the frame', () => {
  it('shows the title strip, the sidebar and the screen the store names', async () => {
    await mountApp();
    expect(within(screen.getByTestId('title-strip')).getByText('Quvel')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Scanning your Mac…' })).toBeTruthy();
    expect(activeEntries()).toEqual(['Overview']);
    fireEvent.click(navButton('Review list'));
    expect(activeEntries()).toEqual(['Review list']);
    expect(screen.getByRole('heading', { name: 'Review what gets removed' })).toBeTruthy();
    expect(activeFake().count('get_settings')).toBe(1);
  });

  it.each(['scanning', 'allclean', 'permission', 'cleaning', 'home'])('on %s the Overview entry is active', async (id) => {
    await mountApp();
    fireEvent.click(navButton('Tips & Info'));
    await act(() => lastStore.go(id));
    expect(activeEntries()).toEqual(['Overview']);
  });

  it('each screen opens at its top, wherever the last one was scrolled', async () => {
    await mountApp();
    fireEvent.click(navButton('Settings'));
    await settle();
    screen.getByRole('main').scrollTop = 900;
    fireEvent.click(navButton('Monitor System Health'));
    await settle();
    expect(screen.getByRole('heading', { name: 'Monitor system health' })).toBeTruthy();
    expect(screen.getByRole('main').scrollTop).toBe(0);
  });

  it('an unknown screen id shows the overview', async () => {
    await mountApp();
    fireEvent.click(navButton('Tips & Info'));
    await act(() => lastStore.go('nonsense'));
    expect(screen.getByRole('heading', { name: 'Overview' })).toBeTruthy();
    expect(activeEntries()).toEqual([]);
  });

  it('onboarding shows no sidebar, and leads on to the scan', async () => {
    await mountApp({ onboarded: false });
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(screen.getByTestId('title-strip')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Get started' }));
    fireEvent.click(screen.getByRole('button', { name: 'Grant Access & scan' }));
    await settle();
    expect(activeFake().count('start_scan')).toBe(1);
    expect(screen.getByRole('navigation')).toBeTruthy();
  });

  it('the Trash badge is absent before a scan and shows the Trash source’s total after', async () => {
    await mountApp();
    expect(screen.queryByTestId('sidebar-badge')).toBeNull();
    act(() => activeFake().runScan());
    await settle();
    expect(within(navButton('Trash')).getByTestId('sidebar-badge').textContent).toBe('318 MB');
  });

  it('the Trash badge follows the Trash after a clean that filled it, readable on the active entry', async () => {
    await mountApp();
    act(() => activeFake().runScan());
    await settle();
    const badge = () => within(navButton('Trash')).getByTestId('sidebar-badge');
    fireEvent.click(navButton('Tips & Info'));
    // The clean empties the Trash source's items and moves 2.2 GB into the Trash.
    activeFake().answer('list_trash', [scanItem(`${HOME}/.Trash/dataset.tar.gz`, 'trash', 2_200_000_000, 'green', 'r')]);
    await act(() => lastStore.startManualTrash([{ path: `${HOME}/Downloads/dataset.tar.gz`, name: 'dataset.tar.gz', size: 2_200_000_000 }]));
    act(() => activeFake().runClean(activeFake().lastArgs('start_clean').items));
    await settle();
    expect(badge().textContent).toBe('2.2 GB');
    expect(badge().style.color).toBe('var(--text-2)');
    fireEvent.click(navButton('Trash'));
    await settle();
    expect(badge().style.color).toBe('rgb(255, 255, 255)');
  });

  it('the Trash badge takes what the user put in the Trash elsewhere: on coming back to the window, and as the Trash screen lists it', async () => {
    await mountApp();
    act(() => activeFake().runScan());
    await settle();
    const badge = () => within(navButton('Trash')).getByTestId('sidebar-badge');
    activeFake().answer('list_trash', [scanItem(`${HOME}/.Trash/film.mov`, 'trash', 1_500_000_000, 'green', 'r')]);
    act(() => window.dispatchEvent(new Event('focus')));
    await settle();
    expect(badge().textContent).toBe('1.5 GB');
    activeFake().answer('list_trash', [scanItem(`${HOME}/.Trash/film.mov`, 'trash', 1_500_000_000, 'green', 'r'),
      scanItem(`${HOME}/.Trash/more.mov`, 'trash', 1_000_000_000, 'green', 'r')]);
    fireEvent.click(navButton('Trash'));
    await settle();
    expect(badge().textContent).toBe('2.5 GB');
  });

  it('placeholder screens use the page frame of the built ones', async () => {
    await mountApp();
    fireEvent.click(navButton('Settings'));
    await settle();
    const frame = screen.getByRole('heading', { name: 'Settings' }).closest('main').firstChild;
    expect(frame.style.padding).toBe('36px 44px 44px');
  });

  it('the overview offers the last scan’s one-click clean and leads to the review', async () => {
    await mountApp();
    act(() => activeFake().runScan());
    await settle();
    expect(screen.getByRole('button', { name: 'Clean now · 9.2 GB of disk' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Review every item first →' }));
    expect(activeEntries()).toEqual(['Review list']);
  });

  it('with no command registered yet, every rejection is handled', async () => {
    installFakeBridge({ missing: Object.keys(COMMAND_ARGS) });
    await mountApp();
    expect(screen.getByRole('heading', { name: 'Full Disk Access is off' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Continue with limited scan' }));
    act(() => activeFake().runScan());
    act(() => activeFake().runClean([{ path: '/x', name: 'x', category: 'caches', size: 1 }]));
    fireEvent.click(screen.getByRole('button', { name: 'Feedback' }));
    await settle();
    expect(activeFake().count('start_duplicates_scan')).toBe(1);
  });

  it('without the shell at all the window still comes up', async () => {
    removeFakeBridge();
    await mountApp();
    expect(screen.getByRole('heading', { name: 'Full Disk Access is off' })).toBeTruthy();
    fireEvent.click(navButton('Settings'));
    fireEvent.mouseDown(screen.getByTestId('title-strip'), { button: 0, detail: 1 });
    await settle();
  });

  it('Feedback opens the feedback page, and a refusal surfaces nowhere', async () => {
    installFakeBridge({ rejects: { open_page: 'Could not open your browser: gone' } });
    await mountApp();
    fireEvent.click(screen.getByRole('button', { name: 'Feedback' }));
    await settle();
    expect(activeFake().lastArgs('open_page')).toEqual({ name: 'feedback' });
  });
});

describe('cleaning whole categories', () => {
  function CleanProbe({ store, onClean }) {
    lastStore = store;
    return (
      <>
        <button type="button" onClick={() => onClean(CATEGORY_IDS)}>
          clean all
        </button>
        <button type="button" onClick={() => onClean(['caches'])}>
          clean caches
        </button>
      </>
    );
  }

  beforeEach(() => testScreens.set('review', CleanProbe));

  it('with selected Trash items asks first, then cleans with the confirmation', async () => {
    await mountApp();
    await scanThenReview();
    fireEvent.click(screen.getByRole('button', { name: 'clean all' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Empty Trash too?');
    expect(dialog.textContent).toContain(
      "This clean includes the Trash: old-project.zip and Screen Recording.mov (318 MB) will be deleted permanently and cannot be undone. Everything else is either freed instantly or moved to the Trash. Set Auto-empty to a delay in Settings if you'd rather the Trash age out on its own.",
    );
    expect(activeFake().count('start_clean')).toBe(0);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Empty Trash' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    const args = activeFake().lastArgs('start_clean');
    expect(args.trashConfirmed).toBe(true);
    expect(args.items.some((i) => i.category === 'trash')).toBe(true);
    expect(lastStore.s.screen).toBe('cleaning');
  });

  it('without selected Trash items, or without the Trash, cleans at once', async () => {
    await mountApp();
    await scanThenReview();
    fireEvent.click(screen.getByRole('button', { name: 'clean caches' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(activeFake().lastArgs('start_clean').trashConfirmed).toBe(false);
    // One clean at a time: the next starts once this one has ended.
    act(() => activeFake().runClean(activeFake().lastArgs('start_clean').items));
    await settle();

    await act(() => lastStore.go('review'));
    for (const item of lastStore.s.sources.get('trash').items) act(() => lastStore.toggleReviewItem(item));
    fireEvent.click(screen.getByRole('button', { name: 'clean all' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(activeFake().count('start_clean')).toBe(2);
    expect(activeFake().lastArgs('start_clean').trashConfirmed).toBe(false);
  });

  it.each([
    ['the Cancel button', () => fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }))],
    ['the backdrop', () => fireEvent.click(screen.getByTestId('confirm-backdrop'))],
  ])('cancelling by %s runs nothing', async (_, cancel) => {
    await mountApp();
    await scanThenReview();
    fireEvent.click(screen.getByRole('button', { name: 'clean all' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('heading'));
    expect(screen.getByRole('dialog')).toBeTruthy();
    cancel();
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(activeFake().count('start_clean')).toBe(0);
    expect(lastStore.s.screen).toBe('review');
  });
});

describe('hand-picked removals', () => {
  function Picker({ store, onDeleteItems, onTrash, onDelete, onUninstall, onUninstallDetailed }) {
    lastStore = store;
    return (
      <>
        {onDeleteItems ? <button type="button" onClick={() => onDeleteItems(files(2))}>delete from trash</button> : null}
        {onTrash ? <button type="button" onClick={() => onTrash(files(1))}>to trash</button> : null}
        {onDelete ? <button type="button" onClick={() => onDelete(files(3))}>delete</button> : null}
        {onUninstall ? (
          <button type="button" onClick={() => onUninstall([app('<b>Zoom</b>', 289_000_000, 61_000_000), app('Slack', 500_000_000, 150_000_000)])}>
            uninstall
          </button>
        ) : null}
        {onUninstallDetailed ? (
          <button type="button" onClick={() => onUninstallDetailed(app('Figma', 1, 0), ['/Applications/Figma.app', `${HOME}/Library/Caches/Figma`], 1_500_000_000)}>
            uninstall one
          </button>
        ) : null}
      </>
    );
  }

  beforeEach(() => {
    for (const id of ['trash', 'documents', 'screenshots', 'spacemap', 'uninstall']) testScreens.set(id, Picker);
  });

  it.each([
    ['Trash', 'delete from trash', 'Delete 2 items permanently?', 'Delete Permanently', 'trash', true],
    ['Documents', 'to trash', '1 item to Trash?', 'Move to Trash', 'manual', false],
    ['Documents', 'delete', 'Delete 3 items permanently?', 'Delete Permanently', 'manual_delete', true],
    ['Screenshots', 'to trash', '1 screenshot to Trash?', 'Move to Trash', 'manual', false],
    ['Screenshots', 'delete', 'Delete 3 items permanently?', 'Delete Permanently', 'manual_delete', true],
    ['Space map', 'to trash', '1 item to Trash?', 'Move to Trash', 'manual', false],
  ])('%s: "%s" asks "%s" and on "%s" cleans as %s', async (entry, action, title, confirm, category, confirmed) => {
    await mountApp();
    fireEvent.click(navButton(entry));
    fireEvent.click(screen.getByRole('button', { name: action }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe(title);
    fireEvent.click(within(dialog).getByRole('button', { name: confirm }));
    await settle();
    const args = activeFake().lastArgs('start_clean');
    expect(args.trashConfirmed).toBe(confirmed);
    expect(args.items.every((i) => i.category === category)).toBe(true);
    expect(lastStore.s.screen).toBe('cleaning');
    expect(lastStore.s.cleanOrigin).toBe(entry === 'Space map' ? 'spacemap' : entry.toLowerCase());
    // The cleaning screen and then its summary are the job's, shown under the screen it came from.
    const marked = () => [activeEntries().length, navButton(entry).getAttribute('aria-current')];
    expect(marked()).toEqual([1, 'page']);
    act(() => activeFake().runClean(args.items));
    await settle();
    expect(lastStore.s.cleanSummary).not.toBeNull();
    expect(marked()).toEqual([1, 'page']);
  });

  it('uninstalls show app names as text and send the paths', async () => {
    await mountApp();
    fireEvent.click(navButton('Uninstall apps'));
    fireEvent.click(screen.getByRole('button', { name: 'uninstall' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('2 apps to Trash?');
    expect(dialog.querySelector('b')).toBeNull();
    expect(dialog.textContent).toContain('<b>Zoom</b>, Slack will be moved to Trash with their leftovers (1.0 GB total).');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Uninstall' }));
    await settle();
    expect(activeFake().lastArgs('uninstall_apps')).toEqual({ paths: ['/Applications/<b>Zoom</b>.app', '/Applications/Slack.app'] });
    act(() => activeFake().runUninstall(activeFake().lastArgs('uninstall_apps').paths));
    await settle();

    fireEvent.click(navButton('Uninstall apps'));
    fireEvent.click(screen.getByRole('button', { name: 'uninstall one' }));
    expect(within(screen.getByRole('dialog')).getByRole('heading').textContent).toBe('Uninstall Figma?');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Uninstall' }));
    await settle();
    expect(activeFake().lastArgs('uninstall_items')).toEqual({ paths: ['/Applications/Figma.app', `${HOME}/Library/Caches/Figma`] });
  });
});

describe('confirmation texts', () => {
  const body = (p) => confirmationText(p).body;
  const title = (p) => confirmationText(p).title;
  // Each row as [title, pending, body], so the case is named by its title.
  const byTitle = (rows) => rows.map(([pending, heading, text]) => [heading, pending, text]);

  it.each(byTitle([
    [deleteTrashItems(files(1)), 'Delete 1 item permanently?', 'This permanently deletes f0.png (500 KB) from your Trash and cannot be undone.'],
    [deleteTrashItems(files(2)), 'Delete 2 items permanently?', 'This permanently deletes f0.png and f1.png (1 MB) from your Trash and cannot be undone.'],
    [
      deleteTrashItems(files(8)),
      'Delete 8 items permanently?',
      'This permanently deletes f0.png, f1.png, f2.png and 5 more (4 MB) from your Trash and cannot be undone.',
    ],
    [
      uninstallDetailed(app('Figma', 1, 0), ['/Applications/Figma.app', '/x'], 1_500_000_000),
      'Uninstall Figma?',
      'Figma and 1 checked leftover (1.5 GB total) will move to the Trash, so you can put them back from Finder. macOS may ask for your password, which is normal.',
    ],
    [
      uninstallDetailed(app('Figma', 1, 0), ['/Applications/Figma.app'], 400_000_000),
      'Uninstall Figma?',
      'Figma and 0 checked leftovers (400 MB total) will move to the Trash, so you can put them back from Finder. macOS may ask for your password, which is normal.',
    ],
    [
      uninstallDetailed(app('Figma', 1, 0), ['/A.app', '/x', '/y'], 2_000),
      'Uninstall Figma?',
      'Figma and 2 checked leftovers (2 KB total) will move to the Trash, so you can put them back from Finder. macOS may ask for your password, which is normal.',
    ],
    [
      uninstall([app('Zoom', 289_000_000, 61_000_000)]),
      '1 app to Trash?',
      'Zoom will be moved to Trash with its leftovers (350 MB total). It goes to the Trash, so you can put it back from Finder. macOS may ask for your password, which is normal.',
    ],
    [
      trashScreenshots(files(1)),
      '1 screenshot to Trash?',
      'f0.png (500 KB) will move to the Trash. Put anything back with Finder\'s "Put Back". Nothing is permanently deleted, and the space comes back once you empty the Trash.',
    ],
    // "Trash all" of a long grid: the first three named, the rest counted.
    [
      trashScreenshots(files(22)),
      '22 screenshots to Trash?',
      'f0.png, f1.png, f2.png and 19 more (11 MB) will move to the Trash. Put anything back with Finder\'s "Put Back". Nothing is permanently deleted, and the space comes back once you empty the Trash.',
    ],
    [
      manualDelete(files(1)),
      'Delete 1 item permanently?',
      'f0.png (500 KB) will be erased immediately, without going to the Trash. This cannot be undone and there is nothing to put back. Use "Move to Trash" instead if you might want these later.',
    ],
    [
      manualTrash(files(2)),
      '2 items to Trash?',
      'f0.png and f1.png (1 MB) will move to the Trash. Put anything back with Finder\'s "Put Back". Nothing is permanently deleted.',
    ],
    // Four duplicates: the first three named, the last counted.
    [
      manualTrash(files(4)),
      '4 items to Trash?',
      'f0.png, f1.png, f2.png and 1 more (2 MB) will move to the Trash. Put anything back with Finder\'s "Put Back". Nothing is permanently deleted.',
    ],
  ]))('%s', (expectedTitle, pending, expectedBody) => {
    expect(title(pending)).toBe(expectedTitle);
    expect(body(pending)).toBe(expectedBody);
  });

  it('labels, danger and icons', () => {
    const look = (p) => {
      const { confirmLabel, danger, icon } = confirmationText(p, 0);
      return [confirmLabel, danger, icon];
    };
    expect(look(emptyTrash([]))).toEqual(['Empty Trash', true, 'trash']);
    expect(look(deleteTrashItems([]))).toEqual(['Delete Permanently', true, 'trash']);
    expect(look(uninstallDetailed(app('A', 0, 0), ['/A.app'], 0))).toEqual(['Uninstall', false, 'uninstall']);
    expect(look(uninstall([]))).toEqual(['Uninstall', false, 'uninstall']);
    expect(look(trashScreenshots([]))).toEqual(['Move to Trash', false, 'trash']);
    expect(look(manualDelete([]))).toEqual(['Delete Permanently', true, 'trash']);
    expect(look(manualTrash([]))).toEqual(['Move to Trash', false, 'trash']);
  });
});

describe('what the confirmations promise', () => {
  const mac = { putBack: true };
  const linux = { putBack: false };

  it('promise Finder\'s "Put Back" only where the system has it', () => {
    const kinds = [
      trashScreenshots(files(1)),
      manualTrash(files(2)),
      uninstall([app('Zoom', 1, 1), app('Slack', 1, 1)]),
      uninstallDetailed(app('Figma', 1, 0), ['/Applications/Figma.app'], 1),
    ];
    for (const pending of kinds) {
      expect(confirmationText(pending, mac).body).toMatch(/Finder/);
      expect(confirmationText(pending, linux).body).not.toMatch(/Finder|Put Back/);
    }
    expect(confirmationText(manualTrash(files(2)), linux).body).toBe(
      'f0.png and f1.png (1 MB) will move to the Trash. You can take anything back out of the Trash. Nothing is permanently deleted.',
    );
    expect(confirmationText(uninstall([app('Zoom', 1, 1), app('Slack', 1, 1)]), linux).body).toContain(
      'They go to the Trash, so you can take them back out of it.',
    );
  });

  it('"Empty Trash too?" empties the Trash only when every item of it is selected, and otherwise names what goes', () => {
    const all = confirmationText(emptyTrash([]), { trashSelected: files(2), trashListed: 2 });
    expect([all.title, all.confirmLabel]).toEqual(['Empty Trash too?', 'Empty Trash']);
    const some = confirmationText(emptyTrash([]), { trashSelected: files(2), trashListed: 5 });
    expect([some.title, some.confirmLabel]).toEqual(['Delete 2 Trash items too?', 'Delete 2 items']);
    expect(some.body).toMatch(
      /^This clean includes the 2 selected items of the Trash: f0\.png and f1\.png \(1 MB\) will be deleted permanently and cannot be undone\. The other 3 items stay in the Trash\. Everything else/,
    );
    // However many there are, the first few are named and the rest counted.
    const many = confirmationText(emptyTrash([]), { trashSelected: files(8), trashListed: 8 });
    expect(many.body).toMatch(/^This clean includes the Trash: f0\.png, f1\.png, f2\.png and 5 more \(4 MB\) will be deleted permanently/);
    const one = confirmationText(emptyTrash([]), { trashSelected: files(1), trashListed: 2 });
    expect([one.title, one.confirmLabel]).toEqual(['Delete 1 Trash item too?', 'Delete 1 item']);
    expect(one.body).toContain('The other 1 item stays in the Trash.');
  });

  it('say so when every copy of a file goes', () => {
    const del = (everyCopyOf) => confirmationText(manualDelete(files(3), { everyCopyOf }), mac).body;
    expect(del(['Report.pdf'])).toContain('This deletes every copy of Report.pdf: no copy of it stays on this Mac.');
    expect(del(['a', 'b'])).toContain('This deletes every copy of 2 files: no copy of them stays on this Mac.');
    expect(del([])).not.toContain('every copy');
    expect(confirmationText(manualTrash(files(2), { everyCopyOf: ['Report.pdf'] }), mac).body).toContain(
      'Every copy of Report.pdf goes, so no copy stays outside the Trash.',
    );
  });
});

describe('the dialog and the keyboard', () => {
  function Asker({ store, onTrash, onDelete }) {
    lastStore = store;
    return (
      <>
        <button type="button" onClick={() => onTrash(files(1))}>
          to trash
        </button>
        <button type="button" onClick={() => onDelete(files(1))}>
          delete
        </button>
      </>
    );
  }
  beforeEach(() => testScreens.set('documents', Asker));

  it('takes the focus, keeps Tab inside, closes on Escape and gives the focus back', async () => {
    await mountApp();
    fireEvent.click(navButton('Documents'));
    const opener = screen.getByRole('button', { name: 'delete' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog');
    expect(dialog.getAttribute('aria-labelledby')).toBe(within(dialog).getByRole('heading').id);
    expect(document.getElementById(dialog.getAttribute('aria-describedby')).textContent).toMatch(/^f0\.png \(500 KB\) will be erased/);
    // A deletion starts on "Cancel"; Tab goes round the two buttons and never leaves.
    const cancel = within(dialog).getByRole('button', { name: 'Cancel' });
    const confirm = within(dialog).getByRole('button', { name: 'Delete Permanently' });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(cancel, { key: 'Tab' });
    expect(document.activeElement).not.toBe(opener);
    confirm.focus();
    fireEvent.keyDown(confirm, { key: 'Tab' });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(cancel, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(confirm);
    fireEvent.keyDown(confirm, { key: 'Escape' });
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(activeFake().count('start_clean')).toBe(0);
    expect(document.activeElement).toBe(opener);

    // A move to the Trash starts on its confirm button.
    fireEvent.click(screen.getByRole('button', { name: 'to trash' }));
    expect(document.activeElement).toBe(within(screen.getByRole('dialog')).getByRole('button', { name: 'Move to Trash' }));
  });
});

describe('the error boundary', () => {
  function Broken() {
    throw new Error('rows is not iterable');
  }

  it('catches a failing screen while the sidebar keeps working', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    testScreens.set('system', Broken);
    await mountApp();
    fireEvent.click(navButton('System Data'));
    expect(screen.getByRole('heading', { name: 'This screen ran into a problem' })).toBeTruthy();
    expect(screen.getByText('rows is not iterable')).toBeTruthy();
    expect(logged.mock.calls.some((c) => c[0] === 'Quvel screen error:')).toBe(true);

    fireEvent.click(navButton('Settings'));
    await settle();
    expect(screen.getByRole('heading', { name: 'Settings' })).toBeTruthy();
    expect(screen.queryByText('This screen ran into a problem')).toBeNull();

    fireEvent.click(navButton('System Data'));
    fireEvent.click(screen.getByRole('button', { name: 'Back to Overview' }));
    expect(screen.getByRole('heading', { name: 'Overview' })).toBeTruthy();
    expect(activeEntries()).toEqual(['Overview']);
  });

  it('shows a thrown value that is not an error as text', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    testScreens.set('system', () => {
      throw 'plain text';
    });
    await mountApp();
    fireEvent.click(navButton('System Data'));
    expect(screen.getByText('plain text')).toBeTruthy();
  });
});

describe('the title strip', () => {
  const kinds = () => activeFake().calls.map((m) => m.kind).filter((k) => k.startsWith('window.'));

  it('drags from the strip itself, zooms on a double click released in place', async () => {
    await mountApp();
    const strip = screen.getByTestId('title-strip');
    fireEvent.mouseDown(strip, { button: 0, detail: 1 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Toggle appearance' }), { button: 0, detail: 1 });
    fireEvent.mouseDown(strip, { button: 2, detail: 1 });
    await settle();
    expect(kinds()).toEqual(['window.drag']);

    fireEvent.mouseDown(strip, { button: 0, detail: 2, clientX: 300, clientY: 20 });
    fireEvent.mouseUp(strip, { button: 0, clientX: 301, clientY: 20 });
    fireEvent.mouseDown(strip, { button: 0, detail: 2, clientX: 300, clientY: 20 });
    fireEvent.mouseUp(strip, { button: 0, clientX: 340, clientY: 20 });
    await settle();
    expect(kinds()).toEqual(['window.drag', 'window.zoom']);
  });

  it('toggles the appearance and its icon', async () => {
    await mountApp();
    const toggle = screen.getByRole('button', { name: 'Toggle appearance' });
    expect(toggle.querySelector('[data-icon]').getAttribute('data-icon')).toBe('sun');
    fireEvent.click(toggle);
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(window.localStorage.getItem('quvel.theme2')).toBe('light');
    expect(toggle.querySelector('[data-icon]').getAttribute('data-icon')).toBe('moon');
  });

  it('the language menu asks by e-mail for a language that is not ready', async () => {
    const open = vi.spyOn(mailer, 'open').mockImplementation(() => {});
    await mountApp();
    const button = screen.getByRole('button', { name: 'Language' });
    fireEvent.click(button);
    const items = screen.getAllByRole('menuitem');
    expect(items.map((i) => i.textContent)).toEqual([
      'English',
      'DeutschSOON',
      '日本語SOON',
      'FrançaisSOON',
      'EspañolSOON',
      '简体中文SOON',
      'العربيةSOON',
    ]);
    fireEvent.click(items[5]);
    expect(open).toHaveBeenCalledWith(
      'mailto:support@quvel.example.com?subject=Quvel%20in%20Chinese%20(Simplified)&body=I\'d%20use%20Quvel%20in%20Chinese%20(Simplified).',
    );
    expect(screen.queryByRole('menu')).toBeNull();
    expect(window.localStorage.getItem('quvel.language')).toBeNull();

    fireEvent.click(button);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByTestId('title-strip'));
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.click(button);
    fireEvent.click(screen.getAllByRole('menuitem')[0]);
    expect(window.localStorage.getItem('quvel.language')).toBe('en');
    expect(document.documentElement.getAttribute('lang')).toBe('en');
  });
});
