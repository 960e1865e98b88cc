import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { HOME, HOSTILE_NAMES, click, emit, fake, heading, mountApp, open, settle } from '../../testing/appHarness.jsx';
import { docFile, dupFile, installFakeBridge } from '../../testing/fakeBridge.js';
import { fileKind } from './model.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const T = 1_700_000_000_000;
const MB = 1_000_000;

function report() {
  const copy = (folder, t, keep) => dupFile(`${HOME}/${folder}/Report final.pdf`, 2 * MB, T + t, keep);
  return {
    groups: [
      { files: [copy('Documents', 9, true), copy('Desktop', 7, false), copy('Downloads', 5, false)], wasted: 4 * MB },
      { files: [dupFile(`${HOME}/Movies/Holiday.mov`, 300 * MB, T, true), dupFile(`${HOME}/Desktop/Holiday.mov`, 300 * MB, T, false)], wasted: 300 * MB },
    ],
    large: [dupFile(`${HOME}/Movies/Holiday.mov`, 300 * MB, T, true)],
    wasted_total: 304 * MB,
  };
}

const rows = () => screen.queryAllByTestId('document-row');
const rowNames = () => rows().map((r) => r.getAttribute('aria-label'));
const row = (i) => rows()[i];
const selectedLine = () => screen.getByTestId('documents-selected').textContent;
const total = () => screen.queryByTestId('documents-total')?.textContent ?? null;
const tab = async (name) => {
  fireEvent.click(screen.getByRole('tab', { name }));
  await settle();
};
const button = (name) => screen.getByRole('button', { name });

describe('fileKind', () => {
  it.each([
    ['Makefile', 'Other'],
    ['holiday.JPG', 'Photos'],
    ['archive.tar.gz', 'Archives'],
    ['Report.PDF', 'Documents'],
    ['.zshrc', 'Other'],
    ['data.sqlite', 'Code & data'],
    ['Installer.dmg', 'Disk images'],
    ['clip.webm', 'Videos'],
    ['song.flac', 'Music'],
    ['trailing.', 'Other'],
  ])('%s is %s', (name, kind) => {
    expect(fileKind(name)).toBe(kind);
  });
});

describe('the Documents screen', () => {
  it('before any report it starts a search and shows "Scanning…"; the report then fills both tabs', async () => {
    await mountApp();
    fake().clearCalls();
    await open('Documents');
    expect(heading()).toEqual(['Documents']);
    expect(fake().count('start_duplicates_scan')).toBe(1);
    expect(screen.getByText('Scanning…')).toBeTruthy();
    expect(button('Select all').disabled).toBe(true);
    await tab('Duplicates');
    expect(screen.getByText('Scanning…')).toBeTruthy();

    await emit('dupes://done', report());
    // Copies share a name: each row's name says where it lies.
    expect(rowNames()).toEqual([
      'Report final.pdf in ~/Documents',
      'Report final.pdf in ~/Desktop',
      'Report final.pdf in ~/Downloads',
      'Holiday.mov in ~/Movies',
      'Holiday.mov in ~/Desktop',
    ]);
    expect(row(0).textContent).toContain('Newest copy, kept · ~/Documents/Report final.pdf');
    expect(row(1).textContent).toContain('Duplicate copy · ~/Desktop/Report final.pdf');
    expect(total()).toBe(' · 606 MB');
    await tab('Large Files');
    expect(rowNames()).toEqual(['Holiday.mov']);
    expect(row(0).textContent).toContain('Newest copy, kept');
    expect(row(0).textContent).toContain('Videos');
    expect(fake().count('start_duplicates_scan')).toBe(1);
  });

  it('in Large Files, a file outside every duplicate group is no "kept" copy of anything', async () => {
    await mountApp();
    const alone = dupFile(`${HOME}/Movies/Trip.mov`, 500 * MB, T, true);
    await emit('dupes://done', { ...report(), large: [alone, ...report().large] });
    await open('Documents');
    const byName = (name) => rows().find((r) => r.getAttribute('aria-label') === name).textContent;
    expect(byName('Holiday.mov')).toContain('Newest copy, kept');
    expect(byName('Trip.mov')).not.toMatch(/copy/);
    expect(byName('Trip.mov')).toContain('~/Movies/Trip.mov');
  });

  it('a group of names of one file says on each row that removing one frees nothing', async () => {
    await mountApp();
    const name = (folder) => dupFile(`${HOME}/${folder}/song.flac`, 2 * MB, T, folder === 'Music');
    await emit('dupes://done', {
      groups: [...report().groups, { files: [name('Music'), name('Movies')], wasted: 0, shared: true }],
      large: [],
      wasted_total: 304 * MB,
    });
    await open('Documents');
    await tab('Duplicates');
    const note = 'These names share one copy on disk; removing one frees nothing · ';
    expect(row(0).textContent).toContain('Newest copy, kept · ');
    expect(row(5).textContent).toContain(`${note}~/Music/song.flac`);
    expect(row(6).textContent).toContain(`${note}~/Movies/song.flac`);
  });

  it('a report with nothing in it says so in both tabs, with no total', async () => {
    await mountApp();
    await emit('dupes://done', { groups: [], large: [], wasted_total: 0 });
    await open('Documents');
    expect(fake().count('start_duplicates_scan')).toBe(0);
    expect(screen.getByText('Nothing found in this view.')).toBeTruthy();
    await tab('Duplicates');
    expect(screen.getByText('Nothing found in this view.')).toBeTruthy();
    expect(total()).toBeNull();
  });

  it('three copies ticked move to the Trash as "manual", without the confirmation flag', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    await tab('Duplicates');
    for (const i of [0, 1, 2]) fireEvent.click(row(i));
    await settle();
    expect(selectedLine()).toBe('3 selected · 6 MB');
    await click('Move to Trash');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('3 items to Trash?');
    // The dialog names what goes, as every removal's does.
    expect(dialog.textContent).toContain('3 copies of Report final.pdf (6 MB) will move to the Trash.');
    await click('Move to Trash', dialog);
    expect(fake().lastArgs('start_clean')).toEqual({
      items: ['Documents', 'Desktop', 'Downloads'].map((folder) => ({
        path: `${HOME}/${folder}/Report final.pdf`,
        name: 'Report final.pdf',
        size: 2 * MB,
        category: 'manual',
        kind: 'entry',
      })),
      trashConfirmed: false,
    });
  });

  it('copies moved while others stay name the copies that stay, by which file each is, so the move can check they are still there', async () => {
    await mountApp();
    const found = report();
    await emit('dupes://done', found);
    await open('Documents');
    await tab('Duplicates');
    // Two of the three reports, and one of the two movies.
    for (const i of [1, 2, 4]) fireEvent.click(row(i));
    await settle();
    await click('Move to Trash');
    await click('Move to Trash', screen.getByRole('dialog'));
    const [reports, movies] = found.groups.map((g) => g.files);
    const stays = (f) => ({ path: f.path, id: f.id });
    expect(fake().lastArgs('start_clean').items.map((i) => [i.path, i.keeps])).toEqual([
      [reports[1].path, [stays(reports[0])]],
      [reports[2].path, [stays(reports[0])]],
      [movies[1].path, [stays(movies[0])]],
    ]);
    expect(reports[0].id).toMatch(/^\d+:\d+:2000000:\d+\.\d{9}$/);
  });

  it('"Done" brings the user back to the tab and the scroll they left, the list read afresh; a later visit starts over', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    await tab('Downloads');
    const pane = () => screen.getByRole('main');
    pane().scrollTop = 640;
    fireEvent.scroll(pane());
    fireEvent.click(row(0));
    await click('Move to Trash');
    await click('Move to Trash', screen.getByRole('dialog'));
    act(() => fake().runClean(fake().lastArgs('start_clean').items));
    await settle();
    await click('Done');
    expect(screen.getByRole('tab', { selected: true }).textContent).toBe('Downloads');
    expect(fake().count('scan_downloads_all')).toBe(2);
    expect(pane().scrollTop).toBe(640);
    expect(selectedLine()).toBe('0 selected');

    await open('Overview');
    await open('Documents');
    expect(screen.getByRole('tab', { selected: true }).textContent).toBe('Large Files');
    expect(pane().scrollTop).toBe(0);
  });

  it('"Delete Permanently" sends "manual_delete" with the confirmation flag', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    fireEvent.click(row(0));
    await click('Delete Permanently');
    await click('Delete Permanently', screen.getByRole('dialog'));
    expect(fake().lastArgs('start_clean')).toEqual({
      items: [{ path: `${HOME}/Movies/Holiday.mov`, name: 'Holiday.mov', size: 300 * MB, category: 'manual_delete', kind: 'entry' }],
      trashConfirmed: true,
    });
  });

  it('each tab names the date it shows: one movie modified in February and last opened in April', async () => {
    const FEB_20 = Date.UTC(2026, 1, 20, 12);
    const APR_11 = Date.UTC(2026, 3, 11, 12);
    const movie = `${HOME}/Downloads/Holiday.mov`;
    installFakeBridge({ answers: { scan_downloads_all: [docFile(movie, 300 * MB, APR_11)] } });
    await mountApp();
    await emit('dupes://done', { groups: [], large: [dupFile(movie, 300 * MB, FEB_20, true)], wasted_total: 0 });
    await open('Documents');
    const shown = () => [screen.getByTestId('date-column').textContent, within(row(0)).getByText(/2026/).textContent];
    expect(shown()).toEqual(['Modified', 'Feb 20, 2026']);
    await tab('Duplicates');
    expect(screen.getByTestId('date-column').textContent).toBe('Modified');
    await tab('Downloads');
    expect(shown()).toEqual(['Last Accessed', 'Apr 11, 2026']);
    await tab('Unsupported Apps');
    expect(screen.getByTestId('date-column').textContent).toBe('Last Accessed');
  });

  it('four duplicates to the Trash are named, the first few of them, the rest counted', async () => {
    const copy = (i) => dupFile(`${HOME}/Copies/clip-${i}.mov`, 2_500_000, T + i, i === 0);
    const files = [0, 1, 2, 3, 4].map(copy);
    await mountApp();
    await emit('dupes://done', { groups: [{ files, wasted: 10 * MB }], large: [], wasted_total: 10 * MB });
    await open('Documents');
    await tab('Duplicates');
    await click('Select all');
    await click('Move to Trash');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('4 items to Trash?');
    expect(dialog.textContent).toContain('clip-1.mov, clip-2.mov, clip-3.mov and 1 more (10 MB) will move to the Trash.');
  });

  it('ticks follow a file across tabs; "Select all" works on the tab shown and never takes a kept copy', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    fireEvent.click(row(0));
    await settle();
    expect(button('Deselect all')).toBeTruthy();
    await tab('Duplicates');
    expect(selectedLine()).toBe('1 selected · 300 MB');
    expect(row(3).getAttribute('aria-checked')).toBe('true');
    await click('Select all');
    // Every duplicate copy; of the kept ones only the Holiday.mov ticked by hand in Large Files.
    expect(rows().map((r) => r.getAttribute('aria-checked'))).toEqual(['false', 'true', 'true', 'true', 'true']);
    expect(selectedLine()).toBe('4 selected · 604 MB');
    expect(button('Deselect all')).toBeTruthy();
    fireEvent.click(row(4));
    await settle();
    expect(button('Select all')).toBeTruthy();
    await click('Select all');
    await click('Deselect all');
    expect(selectedLine()).toBe('0 selected');
    expect(button('Move to Trash').disabled).toBe(true);
    expect(button('Delete Permanently').disabled).toBe(true);
    // Large Files' row was unticked along with the rest of this tab.
    await tab('Large Files');
    expect(selectedLine()).toBe('0 selected');
  });

  it('a dialog that would take every copy of a file says so; one that leaves a copy does not', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    await tab('Duplicates');
    await click('Select all');
    await click('Delete Permanently');
    expect(screen.getByRole('dialog').textContent).not.toContain('every copy');
    await click('Cancel', screen.getByRole('dialog'));
    fireEvent.click(row(0));
    await settle();
    await click('Delete Permanently');
    expect(screen.getByRole('dialog').textContent).toContain(
      'This deletes every copy of Report final.pdf: no copy of it stays on this Mac.',
    );
    await click('Cancel', screen.getByRole('dialog'));
    await click('Move to Trash');
    expect(screen.getByRole('dialog').textContent).toContain('Every copy of Report final.pdf goes, so no copy stays outside the Trash.');
  });

  it('what any clean removed leaves the lists and the totals, the Downloads listing included', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    await tab('Downloads');
    expect(rowNames()).toEqual(['dataset.tar.gz', 'Docker.dmg', 'Rapport d\uFFFDcembre.pdf']);
    // The panel's quick clean moves the installer and a copy; no clean of this screen's.
    const job = 41;
    const gone = (path, done) => ({
      path, name: path.split('/').pop(), size: 2 * MB, verb: 'trashed', detail: '',
      freed_bytes: 0, trashed_bytes: done * 2 * MB, done, total: 2, job,
    });
    await emit('clean://progress', gone(`${HOME}/Downloads/Docker.dmg`, 1));
    await emit('clean://progress', gone(`${HOME}/Documents/Report final.pdf`, 2));
    await emit('clean://done', { freed_bytes: 0, trashed_bytes: 4 * MB, skipped: [], job });
    expect(rowNames()).toEqual(['dataset.tar.gz', 'Rapport d\uFFFDcembre.pdf']);
    expect(fake().count('scan_downloads_all')).toBe(1);
    await tab('Duplicates');
    expect(rows()).toHaveLength(4);
    // The group lost its kept copy: the newest left is kept now, and the total follows.
    expect(row(0).textContent).toContain('Newest copy, kept · ~/Desktop/Report final.pdf');
    expect(total()).toBe(' · 604 MB');
  });

  it('a Downloads listing that broke off shows its sentence, no rows, and is asked again on the next visit', async () => {
    const sentence = `Couldn't read ${HOME}/Downloads: Input/output error (os error 5)`;
    installFakeBridge({ rejects: { scan_downloads_all: sentence } });
    await mountApp();
    await open('Documents');
    await tab('Downloads');
    expect(screen.getByRole('alert').textContent).toBe(sentence);
    expect(rows()).toHaveLength(0);
    expect(button('Select all').disabled).toBe(true);
    fake().answer('scan_downloads_all', [docFile(`${HOME}/Downloads/notes.txt`, 8 * MB, T)]);
    await tab('Large Files');
    expect(screen.queryByRole('alert')).toBeNull();
    await tab('Downloads');
    expect(fake().count('scan_downloads_all')).toBe(2);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(rowNames()).toEqual(['notes.txt']);
  });

  it('Downloads and Intel-only apps are asked once, when their tab opens, names shown as text', async () => {
    const [markup, quoted] = HOSTILE_NAMES;
    installFakeBridge({
      answers: {
        scan_downloads_all: [
          docFile(`${HOME}/Downloads/${markup}`, 1_400 * MB, T),
          docFile(`${HOME}/Downloads/${quoted}`, 8 * MB, T),
          docFile(`${HOME}/Downloads/Makefile`, 12_000, 0),
        ],
      },
    });
    await mountApp();
    await open('Documents');
    expect(fake().count('scan_downloads_all')).toBe(0);
    await tab('Downloads');
    await tab('Large Files');
    await tab('Downloads');
    expect(fake().count('scan_downloads_all')).toBe(1);
    expect(rowNames()).toEqual([markup, quoted, 'Makefile']);
    expect(document.querySelector('img[src="x"]')).toBeNull();
    expect(row(0).textContent).toContain(`~/Downloads/${markup}`);
    expect(within(row(1)).getByText('Photos')).toBeTruthy();
    expect(within(row(2)).getByText('Other')).toBeTruthy();
    expect(within(row(2)).getByText('—')).toBeTruthy();

    await tab('Unsupported Apps');
    expect(fake().count('scan_unsupported_apps')).toBe(1);
    expect(rowNames()).toEqual(['OldTool.app']);
    expect(row(0).textContent).toContain('Intel-only (x86_64), runs under Rosetta · /Applications/OldTool.app');
    expect(total()).toBe(' · 140 MB');
  });

  it('a listing still on its way shows "Scanning…"; an Intel Mac’s empty list says all apps are native', async () => {
    installFakeBridge({ hold: ['scan_downloads_all'], answers: { scan_unsupported_apps: [] } });
    await mountApp();
    await open('Documents');
    await tab('Downloads');
    expect(screen.getByText('Scanning…')).toBeTruthy();
    await tab('Unsupported Apps');
    expect(screen.getByText('Every app here runs natively on Apple Silicon. Nothing to flag.')).toBeTruthy();
    await fake().release('scan_downloads_all');
    await tab('Downloads');
    expect(rowNames()).toEqual(['dataset.tar.gz', 'Docker.dmg', 'Rapport d\uFFFDcembre.pdf']);
  });

  it('a name that is not UTF-8 reads with the bad byte replaced and goes to the Trash by its own bytes', async () => {
    await mountApp();
    await open('Documents');
    await tab('Downloads');
    const odd = row(2);
    expect(odd.textContent).toContain('~/Downloads/Rapport d\uFFFDcembre.pdf');
    expect(odd.textContent).not.toContain('%E9');
    fireEvent.click(odd);
    await settle();
    await click('Move to Trash');
    await click('Move to Trash', screen.getByRole('dialog'));
    expect(fake().lastArgs('start_clean')).toEqual({
      items: [{ path: `${HOME}/Downloads/Rapport d%E9cembre.pdf`, name: 'Rapport d\uFFFDcembre.pdf', size: 3_100_000, category: 'manual', kind: 'entry' }],
      trashConfirmed: false,
    });
  });

  it('a sparse file shows its length and the room it takes; the totals, the dialogs and the clean count the room', async () => {
    const GB = 1_000_000_000;
    const image = `${HOME}/Downloads/disk.img`;
    const film = `${HOME}/Movies/Holiday.mov`;
    const hollow = (folder, t, keep) => dupFile(`${HOME}/${folder}/hollow.img`, 5 * MB, T + t, keep, undefined, 4096);
    installFakeBridge({ answers: { scan_downloads_all: [docFile(image, 4 * GB, T, '', 0), docFile(`${HOME}/Downloads/notes.txt`, 8 * MB, T)] } });
    await mountApp();
    await emit('dupes://done', {
      groups: [{ files: [hollow('Movies', 9, true), hollow('Music', 5, false), hollow('Desktop', 1, false)], wasted: 8192, shared: false }],
      large: [dupFile(image, 4 * GB, T, true, undefined, 0), dupFile(film, 300 * MB, T, true, undefined, 299 * MB)],
      wasted_total: 8192,
    });
    await open('Documents');
    const sizes = () => screen.getAllByTestId('document-size').map((cell) => cell.textContent);
    // Less than half its length on disk shows both figures; a little less shows the length.
    expect(sizes()).toEqual(['4.0 GB, 0 B on disk', '300 MB']);
    expect(total()).toBe(' · 299 MB');
    fireEvent.click(row(0));
    await settle();
    expect(selectedLine()).toBe('1 selected');
    await click('Move to Trash');
    expect(screen.getByRole('dialog').textContent).toContain('disk.img (0 B) will move to the Trash.');
    await click('Cancel', screen.getByRole('dialog'));

    await tab('Duplicates');
    expect(sizes()).toEqual(Array(3).fill('5 MB, 4 KB on disk'));
    await click('Select all');
    expect(selectedLine()).toBe('2 selected · 8 KB');
    await click('Delete Permanently');
    expect(screen.getByRole('dialog').textContent).toContain('2 copies of hollow.img (8 KB) will be erased immediately');
    await click('Delete Permanently', screen.getByRole('dialog'));
    expect(fake().lastArgs('start_clean').items.map((i) => [i.name, i.size])).toEqual([['hollow.img', 4096], ['hollow.img', 4096]]);

    await open('Documents');
    await tab('Downloads');
    expect(sizes()).toEqual(['4.0 GB, 0 B on disk', '8 MB']);
    expect(total()).toBe(' · 8 MB');
  });

  it('the File Browser tab leads to the space map and shows no list', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    await tab('File Browser');
    expect(rows()).toHaveLength(0);
    expect(screen.queryByRole('button', { name: 'Move to Trash' })).toBeNull();
    expect(total()).toBeNull();
    await click('Space map →');
    expect(heading()).toEqual(['Space map']);
  });

  it('a row’s path explains itself on hover', async () => {
    await mountApp();
    await emit('dupes://done', report());
    await open('Documents');
    fireEvent.mouseEnter(within(row(0)).getByText('Holiday.mov'), { clientX: 40, clientY: 40 });
    await settle();
    expect(screen.getByRole('tooltip').textContent).toContain('A folder of your own files.');
    expect(fake().lastArgs('explain_path')).toEqual({ path: `${HOME}/Movies/Holiday.mov` });
  });
});

describe("the Documents screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('documents', name));
});
