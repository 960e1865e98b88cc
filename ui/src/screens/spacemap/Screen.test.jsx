import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { HOME, HOSTILE_NAMES, click, emit, fake, mountApp, open, settle } from '../../testing/appHarness.jsx';
import { installFakeBridge, spaceEntry } from '../../testing/fakeBridge.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const listing = (path, entries) => ({ path, entries });
const dir = (path, extra = {}) => spaceEntry(path, { is_dir: true, ...extra });
const file = (path, size, extra = {}) => spaceEntry(path, { size, ...extra });

// Answers of list_space that the test gives one by one.
function deferredListings() {
  const calls = [];
  fake().answer('list_space', (args) => new Promise((resolve, reject) => calls.push({ path: args.path, resolve, reject })));
  return calls;
}

async function answer(call, value) {
  call.resolve(value);
  await settle();
}

const status = () => screen.getByTestId('space-status').textContent;
const selected = () => screen.getByTestId('space-selected').textContent;
const folderNames = () => screen.queryAllByTestId('space-folder').map((r) => within(r).getByRole('checkbox').getAttribute('aria-label'));
const crumbs = () => within(screen.getByTestId('space-crumbs')).getAllByText(/./).map((e) => e.textContent).filter((t) => t !== '›');
const listedPaths = () => fake().invocations('list_space').map((m) => m.args.path);
const openFolder = async (name) => {
  fireEvent.click(within(screen.getByRole('checkbox', { name, exact: true }).closest('[data-testid="space-folder"]')).getByText(name));
  await settle();
};

afterEach(() => {
  delete Element.prototype.scrollIntoView;
});

describe('the space map', () => {
  it('lists the home folder, measures its folders and re-sorts when the last size is in', async () => {
    await mountApp();
    await open('Space map');
    expect(listedPaths()).toEqual([HOME]);
    expect(crumbs()).toEqual(['Home']);
    expect(status()).toBe('8 KB+ · measuring, sorts when done · 2 folders');
    expect(screen.getAllByText('measuring…')).toHaveLength(2);

    await emit('space://size', { path: `${HOME}/Movies`, size: 12_500_000_000 });
    expect(status()).toBe('12.5 GB+ · measuring, sorts when done · 2 folders');
    expect(folderNames()).toEqual(['Library', 'Movies']);
    await emit('space://size', { path: `${HOME}/Movies`, size: 1 });
    await emit('space://size', { path: `${HOME}/Library`, size: 38_000_000_000 });
    expect(status()).toBe('50.5 GB in this folder · 2 folders');
    expect(screen.queryByText('measuring…')).toBeNull();
    expect(screen.getByRole('button', { name: 'Open Library, 38.0 GB' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Open Movies, 12.5 GB' })).toBeTruthy();
  });

  it('on a system without Finder nothing promises its "Put Back": not the subtitle, not an entry\'s explanation', async () => {
    const agent = vi.spyOn(window.navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (X11; Linux x86_64)');
    try {
      await mountApp();
      await open('Space map');
      const movies = screen.getAllByTestId('space-folder').find((r) => r.textContent.includes('Movies'));
      fireEvent.mouseEnter(within(movies).getAllByText('Movies')[0], { clientX: 40, clientY: 40 });
      await settle();
      expect(screen.getByRole('tooltip').textContent).toContain('goes to the Trash');
      expect(screen.getByText(/You confirm first, and you can take it back out of the Trash\./)).toBeTruthy();
      expect(document.body.textContent).not.toMatch(/Put Back|put it back|put them back/i);
    } finally {
      agent.mockRestore();
    }
  });

  it('shows 12 of 15 folders and 25 of 30 files, says how many more, and shows them on request', async () => {
    const entries = [
      ...Array.from({ length: 30 }, (_, i) => file(`${HOME}/file ${i}.bin`, 1_000_000 * (i + 1))),
      ...Array.from({ length: 15 }, (_, i) => dir(`${HOME}/folder ${i}`)),
    ];
    installFakeBridge({ answers: { list_space: listing(HOME, entries) } });
    await mountApp();
    await open('Space map');
    expect(screen.getAllByTestId('space-folder')).toHaveLength(12);
    expect(screen.getAllByTestId('space-file')).toHaveLength(25);
    expect(status()).toBe('465 MB+ · measuring, sorts when done · 15 folders');
    const more = () => screen.queryAllByTestId('space-more').map((m) => m.textContent);
    // Files 25 to 29 weigh 26 + 27 + 28 + 29 + 30 MB.
    expect(more()).toEqual(['and 3 more · 0 BShow all', 'and 5 more · 140 MBShow all']);
    fireEvent.click(within(screen.getAllByTestId('space-more')[1]).getByRole('button', { name: 'Show all' }));
    await settle();
    expect(screen.getAllByTestId('space-file')).toHaveLength(30);
    expect(more()).toEqual(['and 3 more · 0 BShow all']);
    fireEvent.click(screen.getByRole('button', { name: 'Show all' }));
    await settle();
    expect(screen.getAllByTestId('space-folder')).toHaveLength(15);
    // A folder opened starts capped again.
    await openFolder('folder 0');
    await click('Back');
    expect(screen.getAllByTestId('space-folder')).toHaveLength(12);
  });

  it('tells each folder of the Library by its kind, and shows where a link of the home leads, never behind "and N more"', async () => {
    const LIBRARY = 'Where every app keeps its settings, caches and saved data. Deleting parts of it by hand is how apps lose their preferences or stop opening. Use the categories on Overview to clear caches safely.';
    const CACHE = 'Files an app keeps to be faster; it rebuilds them';
    const sized = (path, size, extra) => ({ ...dir(path, extra), sizing: false, size });
    const home = [
      sized(`${HOME}/Library`, 9_000_000_000, { info: LIBRARY }),
      ...Array.from({ length: 15 }, (_, i) => sized(`${HOME}/folder ${i}`, 1_000_000 * (20 - i))),
      // A link weighs nothing and sorts last.
      sized(`${HOME}/Documents`, 0, { linked_to: `${HOME}/Library/CloudStorage/Dropbox/Documents` }),
    ];
    const inside = [
      sized(`${HOME}/Library/Caches`, 3_000_000_000, { info: CACHE }),
      sized(`${HOME}/Library/Mobile Documents`, 2_000_000_000, { info: 'Files kept in step with iCloud Drive' }),
      sized(`${HOME}/Library/Preferences`, 1_000_000),
      ...Array.from({ length: 12 }, (_, i) => sized(`${HOME}/Library/more ${i}`, 900_000 - i)),
      sized(`${HOME}/Library/Shared`, 0, { linked_to: '/Users/Shared' }),
    ];
    installFakeBridge({ byArgument: { list_space: { argument: 'path', answers: { [HOME]: listing(HOME, home), [`${HOME}/Library`]: listing(`${HOME}/Library`, inside) } } } });
    await mountApp();
    await open('Space map');
    const row = (name) => screen.getByRole('checkbox', { name, exact: true }).closest('[data-testid="space-folder"]');
    expect(folderNames()).toHaveLength(13);
    expect(folderNames().at(-1)).toBe('Documents');
    expect(within(row('Documents')).getByTestId('space-link').textContent).toBe('Leads to ~/Library/CloudStorage/Dropbox/Documents');
    expect(screen.getByTestId('space-more').textContent).toBe('and 4 more · 30 MBShow all');
    expect(row('Library').textContent).toContain(LIBRARY);
    expect(within(row('folder 0')).queryByTestId('space-link')).toBeNull();

    await openFolder('Library');
    expect(row('Caches').textContent).toContain(CACHE);
    expect(row('Mobile Documents').textContent).toContain('Files kept in step with iCloud Drive');
    expect(row('Preferences').textContent).toBe('Preferences1 MB›');
    expect(document.body.textContent).not.toContain(LIBRARY);
    // Below the home folder a link sorts as it weighs.
    expect(folderNames()).toHaveLength(12);
    expect(screen.getByTestId('space-more').textContent).toBe('and 4 more · 3 MBShow all');
    fireEvent.click(screen.getByRole('button', { name: 'Show all' }));
    await settle();
    expect(within(row('Shared')).getByTestId('space-link').textContent).toBe('Leads to /Users/Shared');
  });

  it('a folder with one folder in it says "1 folder"', async () => {
    installFakeBridge({ answers: { list_space: listing(HOME, [dir(`${HOME}/Music`), file(`${HOME}/a.txt`, 4_096)]) } });
    await mountApp();
    await open('Space map');
    await emit('space://size', { path: `${HOME}/Music`, size: 1_000 });
    expect(status()).toBe('5 KB in this folder · 1 folder');
  });

  it('a folder of files only has no folder list and no "+"', async () => {
    installFakeBridge({ answers: { list_space: listing(HOME, [file(`${HOME}/a.txt`, 4_096)]) } });
    await mountApp();
    await open('Space map');
    expect(screen.queryByText(/^Folders · /)).toBeNull();
    expect(status()).toBe('4 KB in this folder · 0 folders');
  });

  it('a size that arrives before its listing is applied when the listing comes', async () => {
    await mountApp();
    const calls = deferredListings();
    await open('Space map');
    await emit('space://size', { path: `${HOME}/Movies`, size: 12_500_000_000 });
    await emit('space://size', { path: `${HOME}/Library`, size: 38_000_000_000 });
    await answer(calls[0], listing(HOME, [dir(`${HOME}/Movies`), dir(`${HOME}/Library`)]));
    expect(screen.queryByText('measuring…')).toBeNull();
    expect(status()).toBe('50.5 GB in this folder · 2 folders');
    expect(folderNames()).toEqual(['Library', 'Movies']);
  });

  it('only the latest listing is shown, whatever order the answers come in', async () => {
    await mountApp();
    const calls = deferredListings();
    await open('Space map');
    await answer(calls[0], listing(HOME, [dir(`${HOME}/Music`), dir(`${HOME}/Pictures`)]));
    await openFolder('Music');
    await openFolder('Pictures');
    expect(status()).toBe('Reading…');
    await answer(calls[2], listing(`${HOME}/Pictures`, [file(`${HOME}/Pictures/cat.jpg`, 2_000)]));
    expect(crumbs()).toEqual(['Home', 'Pictures']);
    await answer(calls[1], listing(`${HOME}/Music`, [file(`${HOME}/Music/song.mp3`, 9_000)]));
    expect(crumbs()).toEqual(['Home', 'Pictures']);
    expect(screen.getByRole('checkbox', { name: 'cat.jpg' })).toBeTruthy();
    expect(screen.queryByRole('checkbox', { name: 'song.mp3' })).toBeNull();

    // A late failure of a folder left behind says nothing either.
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Forward' }));
    await settle();
    calls[3].reject('Couldn’t read the folder');
    await answer(calls[4], listing(`${HOME}/Pictures`, [file(`${HOME}/Pictures/cat.jpg`, 2_000)]));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(status()).toBe('2 KB in this folder · 0 folders');
  });

  it('locked entries open but cannot be ticked', async () => {
    const macos = { locked: true, lock: 'macos' };
    const locked = listing('/', [dir('/System', macos), file('/mach_kernel', 40_000_000, macos), dir('/Users')]);
    installFakeBridge({ answers: { list_space: ({ path }) => (path === '/' ? locked : listing(path, [])) } });
    await mountApp();
    await open('Space map');
    await click('Macintosh HD');
    expect(screen.getAllByText('macOS, locked')).toHaveLength(2);
    const system = screen.getByRole('checkbox', { name: 'System' });
    expect(system.querySelector('[title]').getAttribute('title')).toBe('macOS system file, cannot be removed');
    fireEvent.click(system);
    fireEvent.click(screen.getByRole('checkbox', { name: 'mach_kernel' }));
    await settle();
    expect(screen.getByRole('checkbox', { name: 'System' }).getAttribute('aria-checked')).toBe('false');
    expect(screen.getByRole('checkbox', { name: 'mach_kernel' }).getAttribute('aria-checked')).toBe('false');
    expect(screen.getByRole('checkbox', { name: 'mach_kernel' }).style.opacity).toBe('0.6');
    expect(selected()).toBe('Nothing selected');
    expect(screen.getByRole('button', { name: 'Review & Remove' }).disabled).toBe(true);
    // The tick box never opens the folder; the row does.
    expect(listedPaths()).toEqual([HOME, '/']);
    await openFolder('System');
    expect(listedPaths()).toEqual([HOME, '/', '/System']);
    expect(crumbs()).toEqual(['Macintosh HD', 'System']);
  });

  it('a folder the user protects says so, not that it is part of macOS', async () => {
    const entries = [dir(`${HOME}/Work`, { locked: true }), file(`${HOME}/Work notes.txt`, 10), dir('/System', { locked: true, lock: 'macos' })];
    installFakeBridge({ settings: { whitelist: [`${HOME}/Work`] }, answers: { list_space: listing(HOME, entries) } });
    await mountApp();
    await open('Space map');
    expect(screen.getAllByTestId('locked-chip').map((c) => c.textContent)).toEqual(['Protected by you', 'macOS, locked']);
    const work = screen.getByRole('checkbox', { name: 'Work' });
    expect(work.querySelector('[title]').getAttribute('title')).toBe('You protect this folder in Settings, so Quvel will not remove it');
    fireEvent.click(work);
    await settle();
    expect(work.getAttribute('aria-checked')).toBe('false');
  });

  it('each lock says why the clean would refuse it: protected data, or another disk inside', async () => {
    const entries = [
      dir(`${HOME}/Documents`, { locked: true, lock: 'protected' }),
      dir(`${HOME}/Sync`, { locked: true, lock: 'protected' }),
      dir(`${HOME}/Projects`, { locked: true, lock: 'disk' }),
      dir(`${HOME}/Music`),
    ];
    installFakeBridge({ answers: { list_space: listing(HOME, entries) } });
    await mountApp();
    await open('Space map');
    expect(screen.getAllByTestId('locked-chip').map((c) => c.textContent)).toEqual(['Protected', 'Protected', 'Another disk']);
    const sync = screen.getByRole('checkbox', { name: 'Sync' });
    expect(sync.querySelector('[title]').getAttribute('title')).toBe('It holds data Quvel protects, so Quvel will not remove it');
    const projects = screen.getByRole('checkbox', { name: 'Projects' });
    expect(projects.querySelector('[title]').getAttribute('title')).toBe('Another disk is mounted inside it, so Quvel will not remove it');
    fireEvent.click(sync);
    fireEvent.click(projects);
    await settle();
    expect(sync.getAttribute('aria-checked')).toBe('false');
    expect(projects.getAttribute('aria-checked')).toBe('false');
  });

  it('a file picked in the top bar is lit and scrolled to, quotes in its name and all', async () => {
    const [markup, quoted] = HOSTILE_NAMES;
    installFakeBridge({
      answers: {
        list_space: listing(HOME, [
          file(`${HOME}/${quoted}`, 4_800_000_000),
          file(`${HOME}/${quoted}x`, 1_000_000),
          file(`${HOME}/${markup}`, 2_000_000),
          dir(`${HOME}/.cache`),
        ]),
      },
    });
    const scrolled = [];
    Element.prototype.scrollIntoView = function scrollIntoView(options) {
      scrolled.push([this.getAttribute('data-path'), options]);
    };
    await mountApp();
    await open('Space map');
    expect(document.querySelector('img[src="x"]')).toBeNull();
    expect(screen.getByRole('checkbox', { name: markup })).toBeTruthy();
    expect(screen.getByText('HIDDEN')).toBeTruthy();
    const row = () => document.querySelector(`[data-testid="space-file"][aria-label='${quoted}']`);

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
    fireEvent.click(screen.getByRole('button', { name: `Find ${quoted} below, 4.8 GB` }));
    act(() => vi.advanceTimersByTime(20));
    expect(scrolled).toEqual([[`${HOME}/${quoted}`, { behavior: 'smooth', block: 'center' }]]);
    expect(row().style.background).toBe('var(--amber-soft)');
    act(() => vi.advanceTimersByTime(1_000));
    // A second pick restarts the light.
    fireEvent.click(screen.getByTitle(`Find ${quoted} below`));
    act(() => vi.advanceTimersByTime(1_000));
    expect(row().style.background).toBe('var(--amber-soft)');
    act(() => vi.advanceTimersByTime(700));
    expect(row().style.background).toBe('transparent');
  });

  it('⌘[ and ⌘] walk the history, and the arrows say where they lead', async () => {
    await mountApp();
    await open('Space map');
    expect(screen.getByRole('button', { name: 'Back' }).disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Back' }).title).toBe('Back (⌘[)');
    await openFolder('Library');
    expect(crumbs()).toEqual(['Home', 'Library']);

    expect(fireEvent.keyDown(window, { key: '[' })).toBe(true);
    expect(fireEvent.keyDown(window, { key: '[', metaKey: true })).toBe(false);
    await settle();
    expect(crumbs()).toEqual(['Home']);
    expect(screen.getByRole('button', { name: 'Forward' }).disabled).toBe(false);
    expect(fireEvent.keyDown(window, { key: ']', metaKey: true })).toBe(false);
    await settle();
    expect(crumbs()).toEqual(['Home', 'Library']);
    expect(listedPaths()).toEqual([HOME, `${HOME}/Library`, HOME, `${HOME}/Library`]);
    // Nothing further ahead: the key is still taken, nothing is listed.
    expect(fireEvent.keyDown(window, { key: ']', metaKey: true })).toBe(false);
    await settle();
    expect(listedPaths()).toHaveLength(4);
  });

  it('"Review & Remove" moves the ticked entries to the Trash, a folder still measuring as 0 bytes', async () => {
    await mountApp();
    await open('Space map');
    fireEvent.click(screen.getByRole('checkbox', { name: 'notes.txt' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Library' }));
    await settle();
    expect(selected()).toBe('8 KB · 2 items');
    await click('Review & Remove');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('2 items to Trash?');
    await click('Move to Trash', dialog);
    expect(fake().lastArgs('start_clean')).toEqual({
      items: [
        { path: `${HOME}/Library`, name: 'Library', size: 0, category: 'manual', kind: 'entry' },
        { path: `${HOME}/notes.txt`, name: 'notes.txt', size: 8_192, category: 'manual', kind: 'entry' },
      ],
      trashConfirmed: false,
    });
    expect(screen.getByText('Purging safe space…')).toBeTruthy();
  });

  it('ticks stay by path while browsing; the end of any clean clears them and reads the folder again', async () => {
    await mountApp();
    await open('Space map');
    fireEvent.click(screen.getByRole('checkbox', { name: 'notes.txt' }));
    await openFolder('Movies');
    expect(selected()).toBe('Nothing selected');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await settle();
    expect(screen.getByRole('checkbox', { name: 'notes.txt' }).getAttribute('aria-checked')).toBe('true');
    expect(selected()).toBe('8 KB · 1 item');

    // A quick clean from the menu-bar panel ends.
    await emit('clean://done', { freed_bytes: 1_000, trashed_bytes: 0, skipped: [] });
    expect(listedPaths()).toEqual([HOME, `${HOME}/Movies`, HOME, HOME]);
    expect(selected()).toBe('Nothing selected');
  });

  it('"Done" brings the user back to the folder and the scroll they left, read afresh; a later visit starts at home', async () => {
    await mountApp();
    await open('Space map');
    await openFolder('Movies');
    const pane = () => screen.getByRole('main');
    pane().scrollTop = 480;
    fireEvent.scroll(pane());
    fireEvent.click(screen.getByRole('checkbox', { name: 'notes.txt' }));
    await click('Review & Remove');
    await click('Move to Trash', screen.getByRole('dialog'));
    act(() => fake().runClean(fake().lastArgs('start_clean').items));
    await settle();
    const before = listedPaths().length;
    await click('Done');
    expect(crumbs()).toEqual(['Home', 'Movies']);
    expect(listedPaths().slice(before)).toEqual([`${HOME}/Movies`]);
    expect(pane().scrollTop).toBe(480);
    expect(selected()).toBe('Nothing selected');
    // The way back is kept too.
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await settle();
    expect(crumbs()).toEqual(['Home']);

    await open('Overview');
    await open('Space map');
    expect(crumbs()).toEqual(['Home']);
    expect(pane().scrollTop).toBe(0);
  });

  it('what a clean of another screen removed leaves the listing at once, before the folder is read again', async () => {
    await mountApp();
    await open('Space map');
    expect(screen.getByRole('checkbox', { name: 'notes.txt' })).toBeTruthy();
    fake().hold('list_space');
    const job = 12;
    await emit('clean://progress', {
      path: `${HOME}/notes.txt`, name: 'notes.txt', size: 8_192, verb: 'trashed', detail: '',
      freed_bytes: 0, trashed_bytes: 8_192, done: 1, total: 1, job,
    });
    await emit('clean://done', { freed_bytes: 0, trashed_bytes: 8_192, skipped: [], job });
    expect(screen.queryByRole('checkbox', { name: 'notes.txt' })).toBeNull();
    expect(status()).toBe('Reading…');
    await fake().release('list_space');
    await settle();
    expect(screen.getByRole('checkbox', { name: 'notes.txt' })).toBeTruthy();
  });

  it('a place starts a new history; a folder that cannot be read keeps the listing and says why', async () => {
    installFakeBridge({
      answers: {
        list_space: ({ path }) => {
          if (path === '/Volumes') throw 'Couldn\u2019t read /Volumes: macOS denied permission';
          return listing(path, path === '/' ? [dir('/Volumes'), dir('/Users')] : [file(`${path}/x.bin`, 5_000)]);
        },
        space_roots: [
          { path: HOME, name: 'Home' },
          { path: '/', name: 'Macintosh HD' },
          { path: '/Volumes/Data', name: 'Data' },
        ],
      },
    });
    await mountApp();
    await open('Space map');
    expect(screen.getByRole('button', { name: 'Home' }).style.color).toBe('rgb(255, 255, 255)');
    await click('Macintosh HD');
    expect(screen.getByRole('button', { name: 'Macintosh HD' }).style.color).toBe('rgb(255, 255, 255)');
    expect(screen.getByRole('button', { name: 'Back' }).disabled).toBe(true);
    expect(crumbs()).toEqual(['Macintosh HD']);

    await openFolder('Volumes');
    expect(screen.getByRole('alert').textContent).toBe('Couldn\u2019t read /Volumes: macOS denied permission');
    expect(crumbs()).toEqual(['Macintosh HD']);
    expect(screen.getByRole('checkbox', { name: 'Users' })).toBeTruthy();
    await openFolder('Users');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(crumbs()).toEqual(['Macintosh HD', 'Users']);
    // A crumb leads back.
    await click('Macintosh HD', screen.getByTestId('space-crumbs'));
    expect(crumbs()).toEqual(['Macintosh HD']);
  });

  it('a folder whose listing broke off shows its sentence, never the part that was read', async () => {
    const projects = `${HOME}/Projects`;
    const sentence = `Couldn\u2019t read ${projects}: Input/output error (os error 5)`;
    let broken = true;
    installFakeBridge({
      answers: {
        list_space: ({ path }) => {
          if (path === projects && broken) throw sentence;
          if (path === projects) return listing(path, [file(`${path}/a.bin`, 5_000), file(`${path}/b.bin`, 6_000)]);
          return listing(path, [dir(projects), file(`${path}/notes.txt`, 8_192)]);
        },
      },
    });
    await mountApp();
    await open('Space map');
    await openFolder('Projects');
    expect(screen.getByRole('alert').textContent).toBe(sentence);
    expect(crumbs()).toEqual(['Home']);
    expect(screen.queryByRole('checkbox', { name: 'a.bin' })).toBeNull();
    expect(screen.getByRole('checkbox', { name: 'notes.txt' })).toBeTruthy();

    broken = false;
    await openFolder('Projects');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(crumbs()).toEqual(['Home', 'Projects']);
    // Read again after a clean, it breaks off: the sentence, and the listing as last read whole.
    broken = true;
    await emit('clean://done', { freed_bytes: 1_000, trashed_bytes: 0, skipped: [] });
    expect(listedPaths()).toEqual([HOME, projects, projects, projects]);
    expect(screen.getByRole('alert').textContent).toBe(sentence);
    expect(screen.getByRole('checkbox', { name: 'a.bin' })).toBeTruthy();
    expect(screen.getByRole('checkbox', { name: 'b.bin' })).toBeTruthy();
  });

  it('before the home folder is known nothing is listed, and the walk then starts there', async () => {
    installFakeBridge({ hold: ['home_dir'] });
    await mountApp();
    await open('Space map');
    expect(listedPaths()).toEqual([]);
    expect(screen.getByRole('button', { name: 'Back' }).disabled).toBe(true);
    await fake().release('home_dir');
    await settle();
    expect(listedPaths()).toEqual([HOME]);
    expect(crumbs()).toEqual(['Home']);
    expect(screen.getByRole('button', { name: 'Back' }).disabled).toBe(true);
  });

  it('stops listening when it is left', async () => {
    await mountApp();
    await open('Space map');
    expect(fake().listenerCount('space://size')).toBe(1);
    await open('Documents');
    expect(fake().listenerCount('space://size')).toBe(0);
  });
});

describe("the space map's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('spacemap', name));
});
