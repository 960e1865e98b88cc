import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { playBlip, playChime } from '../../sounds.js';
import {
  HOME,
  HOSTILE_NAMES,
  click,
  emit,
  fake,
  heading,
  mountApp,
  mountWithStore,
  open,
  progress,
  runScan,
  settle,
  working,
} from '../../testing/appHarness.jsx';
import { CATEGORY_IDS } from '../../store/categories.js';
import { SOURCES, installFakeBridge, scanItem, sourceResult } from '../../testing/fakeBridge.js';
import CleaningScreen from './Screen.jsx';
import { adminDeleteBody, progressFigures } from './model.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

vi.mock('../../sounds.js', () => ({ playBlip: vi.fn(), playChime: vi.fn(), soundContext: vi.fn() }));

beforeEach(() => {
  playBlip.mockClear();
  playChime.mockClear();
});

const file = (name, size = 1_000_000, dir = `${HOME}/Downloads`) => ({ path: `${dir}/${name}`, name, size });
const trashItem = (name, size = 1_000_000) => file(name, size, `${HOME}/.Trash`);

const FINDER =
  'Owned by root, not you. Its installer needed an administrator, so removing it does too. Quvel deliberately never runs as an administrator. Open the Trash in Finder and empty it there: Finder will ask for your password.';

const skip = (item, reason = 'Refused: something') => ({ name: item.name, path: item.path, reason, size: item.size });

// The cleaning screen on the real store, with a hand-picked clean started.
async function startManual(files) {
  const store = await mountWithStore((s) => <CleaningScreen store={s} />);
  await act(() => store().startManualTrash(files));
  await settle();
  return store;
}

// The end of the clean whose start the fake answered last, unless the summary names its job.
async function finish(summary) {
  await emit('clean://done', { job: fake().lastJob, ...summary });
}

// Another window's job: the panel's quick clean.
const PANEL_JOB = 99;

describe('progress', () => {
  it('starts at 0 % and 0 B, counts the handled share of the sent bytes, names the item worked on and caps at 100 %', async () => {
    const files = [file('a.zip', 1_000_000), file('b.zip', 3_000_000), file('c.zip', 6_000_000)];
    await startManual(files);
    const current = () => screen.getByTestId('clean-current').textContent;
    expect(screen.getByTestId('clean-amount').textContent).toBe('0 B');
    expect(screen.getByTestId('clean-line').textContent).toBe('0% · 0 B freed · 0 B to Trash');
    expect(current()).toBe('$~/Downloads/a.zip');
    await emit('clean://progress', progress(files[0], 'freed', { freed: 1_000_000, done: 1, total: 3 }));
    expect(screen.getByTestId('clean-line').textContent).toBe('10% · 1 MB freed · 0 B to Trash');
    expect(current()).toBe('$~/Downloads/b.zip');
    // A skipped item is handled too: the bar moves on although no byte was won.
    await emit('clean://progress', progress(files[1], 'skipped', { freed: 1_000_000, done: 2, total: 3 }, 'Refused: no'));
    expect(screen.getByTestId('clean-line').textContent).toBe('40% · 1 MB freed · 0 B to Trash');
    expect(current()).toBe('$~/Downloads/c.zip');
    await emit('clean://progress', progress(files[2], 'trashed', { freed: 1_000_000, trashed: 6_000_000, done: 3, total: 3 }));
    await emit('clean://progress', progress(files[2], 'trashed', { freed: 1_000_000, trashed: 12_000_000, done: 4, total: 3 }));
    expect(screen.getByTestId('clean-amount').textContent).toBe('13 MB');
    expect(screen.getByTestId('clean-line').textContent).toBe('100% · 1 MB freed · 12 MB to Trash');
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('100');
    expect(current()).toBe('$');
  });

  it('moves within a long item as it reports, and tells a partial item by what went of it', async () => {
    const big = file('cache', 600_000_000, `${HOME}/Library/Caches`);
    const small = file('small', 1_000_000, `${HOME}/Library/Caches`);
    const store = await mountWithStore((s) => <CleaningScreen store={s} />);
    await act(() => store().startManualDelete([big, small]));
    await settle();
    const amount = () => screen.getByTestId('clean-amount').textContent;
    const line = () => screen.getByTestId('clean-line').textContent;
    await emit('clean://working', working(big, { bytes: 120_000_000, entries: 30_000, position: 1, total: 2 }));
    expect([amount(), line()]).toEqual(['120 MB', '20% · 120 MB freed · 0 B to Trash']);
    expect(screen.getByTestId('clean-going').textContent).toBe('120 MB · 30,000 items so far');
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('20');
    await emit('clean://working', working(big, { bytes: 480_000_000, entries: 120_000, position: 1, total: 2 }));
    expect([amount(), line()]).toEqual(['480 MB', '80% · 480 MB freed · 0 B to Trash']);

    // The item ends with part of it kept: what went stays counted, and a late report changes nothing.
    const said = 'Partly removed: 480 MB freed; 12 items inside belong to another user and stay';
    await emit('clean://progress', progress(big, 'partial', { freed: 480_000_000, done: 1, total: 2, went: 480_000_000 }, said));
    await emit('clean://working', working(big, { bytes: 480_000_000, entries: 120_000, position: 1, total: 2 }));
    expect(amount()).toBe('480 MB');
    expect(screen.queryByTestId('clean-going')).toBeNull();
    expect(screen.getByTestId('activity-line').textContent).toBe('◐~/Library/Caches/cache480 MBpartly');
    await emit('clean://progress', progress(small, 'freed', { freed: 481_000_000, done: 2, total: 2 }));
    await finish({ freed_bytes: 481_000_000, trashed_bytes: 0, skipped: [{ ...skip(big, said), went: 480_000_000 }] });
    expect(heading()).toEqual(['All done, 481 MB freed']);
    expect(screen.getByTestId('skipped').firstChild.textContent).toBe('What stayed, nothing hidden');
    expect(screen.getByTestId('skipped-row').textContent).toBe(`cache${said}partly`);
  });

  it('without known sizes the percentage counts items, and never goes past 100', () => {
    const record = (done, total) => ({ done, total, size: 0, freed_bytes: 0, trashed_bytes: 0 });
    expect(progressFigures([], []).percent).toBe(0);
    expect(progressFigures([record(1, 3)], []).percent).toBe(33);
    expect(progressFigures([record(5, 3)], []).percent).toBe(100);
    expect(progressFigures([record(1, 0)], []).percent).toBe(0);
  });

  it('a clean waiting behind the panel\'s quick clean says so, and shows only its own records', async () => {
    const files = [file('a.zip')];
    await startManual(files);
    await emit('clean://progress', progress(file('quick', 5, `${HOME}/Library/Caches`), 'freed', { freed: 5, done: 1, total: 2, job: PANEL_JOB }));
    expect(screen.getByTestId('clean-waiting').textContent).toBe('Waiting for another clean to finish first.');
    expect(screen.queryAllByTestId('activity-line')).toHaveLength(0);
    await finish({ freed_bytes: 5, trashed_bytes: 0, skipped: [], job: PANEL_JOB });
    expect(heading()).toEqual([]);
    await emit('clean://progress', progress(files[0], 'trashed', { trashed: 1_000_000, done: 1, total: 1 }));
    expect(screen.queryByTestId('clean-waiting')).toBeNull();
    expect(screen.getAllByTestId('activity-line')).toHaveLength(1);
    await finish({ freed_bytes: 0, trashed_bytes: 1_000_000, skipped: [] });
    expect(heading()).toEqual(['All done, 1 MB moved to the Trash']);
  });

  it.each([
    ['its first record', 1],
    ['its end', 4],
  ])("follows its own job when %s comes before the start's answer, and no other job", async (_, before) => {
    installFakeBridge({ hold: ['start_clean'] });
    const files = [file('a.zip', 1_000_000), file('b.zip', 2_000_000)];
    const store = await mountWithStore((st) => <CleaningScreen store={st} />);
    act(() => {
      store().startManualTrash(files);
    });
    await settle();
    const OWN = 7;
    const arrivals = [
      ['clean://progress', progress(files[0], 'trashed', { trashed: 1_000_000, done: 1, total: 2, job: OWN })],
      ['clean://progress', progress(file('q', 5, `${HOME}/Library/Caches`), 'freed', { freed: 5, done: 1, total: 1, job: PANEL_JOB })],
      ['clean://done', { freed_bytes: 5, trashed_bytes: 0, skipped: [], job: PANEL_JOB }],
      ['clean://progress', progress(files[1], 'trashed', { trashed: 3_000_000, done: 2, total: 2, job: OWN })],
      ['clean://done', { freed_bytes: 0, trashed_bytes: 3_000_000, skipped: [], job: OWN }],
    ];
    for (const [i, [event, payload]] of arrivals.entries()) {
      await emit(event, payload);
      if (i === before) await act(() => fake().release('start_clean', OWN));
    }
    expect(heading()).toEqual(['All done, 3 MB moved to the Trash']);
    expect(store().s.cleanEvents.map((e) => e.path)).toEqual(files.map((f) => f.path));
    expect([store().s.lastFreedBytes, store().s.lastTrashedBytes, store().s.lastCleanJob]).toEqual([0, 3_000_000, OWN]);
  });

  it('a start the native side refuses shows its sentence and the way back', async () => {
    installFakeBridge({ rejects: { start_clean: 'invalid args `items` for command `start_clean`: invalid type: null, expected a sequence' } });
    const store = await mountWithStore((st) => <CleaningScreen store={st} />);
    await act(() => store().go('trash'));
    await act(() => store().startManualTrash([file('a.zip')]));
    await settle();
    expect(heading()).toEqual(['The clean did not start']);
    expect(screen.getByText('invalid args `items` for command `start_clean`: invalid type: null, expected a sequence')).toBeTruthy();
    await click('Back');
    expect(store().s.screen).toBe('trash');
  });

  it('one blip per batch of records, one chime at the end', async () => {
    const files = Array.from({ length: 12 }, (_, i) => file(`f${i}.zip`));
    await startManual(files);
    expect(playBlip).not.toHaveBeenCalled();
    act(() => {
      for (let i = 0; i < 3; i++) fake().emit('clean://progress', progress(files[i], 'freed', { done: i + 1, total: 12 }));
    });
    await settle();
    expect(playBlip).toHaveBeenCalledTimes(1);
    await emit('clean://progress', progress(files[3], 'skipped', { done: 4, total: 12 }, 'Refused: no'));
    expect(playBlip).toHaveBeenCalledTimes(2);
    act(() => {
      for (let i = 4; i < 12; i++) fake().emit('clean://progress', progress(files[i], 'trashed', { done: i + 1, total: 12 }));
    });
    await settle();
    expect(playBlip).toHaveBeenCalledTimes(3);
    const lines = screen.getAllByTestId('activity-line');
    expect(lines).toHaveLength(9);
    expect(lines[0].textContent).toBe('⚠~/Downloads/f3.zip1 MBskipped');
    expect(lines[8].textContent).toBe('→~/Downloads/f11.zip1 MBto Trash');
    expect(playChime).not.toHaveBeenCalled();

    await finish({ freed_bytes: 3_000_000, trashed_bytes: 8_000_000, skipped: [] });
    expect(playChime).toHaveBeenCalledTimes(1);
    // A second job's end (the panel's quick clean) neither chimes nor replaces the summary.
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: [], job: PANEL_JOB });
    expect(playChime).toHaveBeenCalledTimes(1);
    expect(heading()).toEqual(['All done, 3 MB freed']);
  });
});

describe('the summary', () => {
  it('shows the two figures and the Done button leads back where the clean started', async () => {
    await mountApp();
    await runScan();
    await open('Review list');
    for (const name of ['old-project.zip', 'Screen Recording.mov']) fireEvent.click(screen.getByRole('checkbox', { name }));
    await click('Quvel selected');
    const items = fake().lastArgs('start_clean').items;
    act(() => fake().runClean(items, false));
    await settle();
    expect(heading()).toEqual(['All done, 8.8 GB freed']);
    expect(screen.getByText('Freed instantly').parentElement.textContent).toBe('Freed instantly8.8 GBrebuilds automatically');
    expect(screen.getByText('Moved to Trash').parentElement.textContent).toBe('Moved to Trash0 Brecover anytime from Finder');
    expect(screen.queryByTestId('skipped')).toBeNull();

    expect(fake().count('plan_admin_delete')).toBe(0);
    await click('Done');
    expect(heading()).toEqual(['Review what gets removed']);
  });

  it('names Finder as the way back only where the system has it', async () => {
    const agent = vi.spyOn(window.navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (X11; Linux x86_64)');
    try {
      await mountApp();
      await runScan();
      await open('Review list');
      await click('Quvel selected');
      await click('Empty Trash', screen.getByRole('dialog'));
      act(() => fake().runClean(fake().lastArgs('start_clean').items, true));
      await settle();
      expect(screen.getByText('Moved to Trash').parentElement.textContent).toBe('Moved to Trash0 Brecover anytime from the Trash');
    } finally {
      agent.mockRestore();
    }
  });

  // The headline is what left the disk; the Trash is on the same disk.
  it.each([
    ['freed only', ['cache'], 'All done, 5 MB freed', 'rebuilds automatically'],
    ['moved to the Trash only', ['archive'], 'All done, 3 MB moved to the Trash', 'rebuilds automatically'],
    ['both', ['cache', 'archive'], 'All done, 5 MB freed', 'rebuilds automatically'],
    ['Trash items deleted for good', ['binned'], 'All done, 1 MB freed', 'deleted permanently'],
    ['a cache beside a Trash item', ['cache', 'binned'], 'All done, 6 MB freed', '5 MB rebuilds automatically, 1 MB deleted permanently'],
  ])('the headline and caption of a clean: %s', async (_, picked, title, note) => {
    const found = {
      cache: scanItem(`${HOME}/Library/Caches/com.example`, 'caches', 5_000_000, 'green', 'r'),
      archive: scanItem(`${HOME}/Downloads/old.zip`, 'downloads', 3_000_000, 'amber', 'r'),
      binned: scanItem(`${HOME}/.Trash/old.mov`, 'trash', 1_000_000, 'green', 'r'),
    };
    const sources = SOURCES.map((source) => sourceResult(source, Object.values(found).filter((i) => i.category === source)));
    installFakeBridge({ sources });
    const store = await mountWithStore((st) => <CleaningScreen store={st} />);
    await runScan();
    for (const [key, item] of Object.entries(found)) {
      if (store().isSelected(item) !== picked.includes(key)) await act(() => store().toggleReviewItem(item));
    }
    await act(() => store().startClean(CATEGORY_IDS, true));
    act(() => fake().runClean(fake().lastArgs('start_clean').items, true));
    await settle();
    expect(heading()).toEqual([title]);
    expect(screen.getByText('Freed instantly').parentElement.lastChild.textContent).toBe(note);
  });

  it('a skip reason reads as a plain sentence, paths shortened', async () => {
    const f = file('whisper', 5, `${HOME}/.cache`);
    await startManual([f]);
    const reason = `Couldn't move ${HOME}/.cache/whisper to the Trash: No such file or directory (os error 2)`;
    await emit('clean://progress', progress(f, 'skipped', { done: 1, total: 1 }, reason));
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: [skip(f, reason)] });
    expect(screen.getByText("Couldn't move ~/.cache/whisper to the Trash: No such file or directory")).toBeTruthy();
  });

  it('lists 6 of 7 skipped items and counts the rest', async () => {
    const files = Array.from({ length: 8 }, (_, i) => file(`s${i}.zip`));
    await startManual(files);
    act(() => {
      files.slice(0, 7).forEach((f, i) => fake().emit('clean://progress', progress(f, 'skipped', { done: i + 1, total: 8 }, 'Refused: something')));
      fake().emit('clean://progress', progress(files[7], 'freed', { freed: 1_000_000, done: 8, total: 8 }));
    });
    await finish({ freed_bytes: 1_000_000, trashed_bytes: 0, skipped: files.slice(0, 7).map((f) => skip(f)) });
    const card = screen.getByTestId('skipped');
    expect(within(card).getByText('Skipped, nothing hidden')).toBeTruthy();
    expect(within(card).getAllByTestId('skipped-row')).toHaveLength(6);
    expect(card.textContent).toContain('+ 1 more skipped, all listed in History');
    expect(screen.getByTestId('summary-check')).toBeTruthy();
  });

  it('a clean that removed nothing says so, with the reasons and no figures', async () => {
    const files = [file('x.zip'), file('y.zip')];
    await startManual(files);
    for (const [i, f] of files.entries()) {
      await emit('clean://progress', progress(f, 'skipped', { done: i + 1, total: 2 }, 'Refused: no'));
    }
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: files.map((f) => skip(f, 'Protected. Quvel never touches this')) });
    expect(heading()).toEqual(["Couldn't remove 2 items"]);
    expect(screen.getByTestId('summary-warn')).toBeTruthy();
    expect(screen.getByText('Nothing was removed and nothing was damaged. The reason for each item is below.')).toBeTruthy();
    expect(screen.getByText('Why these were kept')).toBeTruthy();
    expect(screen.queryByText('Freed instantly')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Open Trash in Finder' })).toBeNull();
  });

  it.each([
    ['snapshots only, all freed', [['freed']], [], 'All done, 0 B freed'],
    ['a zero-byte item freed beside one skipped', [['freed'], ['skipped']], [1], 'All done, 0 B freed'],
    ['one skipped item alone', [['skipped']], [0], "Couldn't remove 1 item"],
  ])('zero bytes: %s', async (_, verbs, skippedAt, title) => {
    const files = verbs.map((_v, i) => ({ path: `snapshot://com.apple.TimeMachine.${i}`, name: `Snapshot ${i}`, size: 0 }));
    await startManual(files);
    for (const [i, [verb]] of verbs.entries()) {
      await emit('clean://progress', progress(files[i], verb, { done: i + 1, total: files.length }));
    }
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: skippedAt.map((i) => skip(files[i])) });
    expect(heading()).toEqual([title]);
  });

  it.each([
    {
      what: 'the only item, removed by something else first',
      skipped: ['gone'],
      title: 'Already gone',
      line: 'Something else removed it before this clean got there, so there was nothing left to do.',
      icon: 'summary-check',
      header: 'Removed by something else',
    },
    {
      what: 'two items removed by something else first',
      skipped: ['gone', 'gone'],
      title: 'All 2 items already gone',
      line: 'Something else removed them before this clean got there, so there was nothing left to do.',
      icon: 'summary-check',
      header: 'Removed by something else',
    },
    {
      what: 'one kept, one removed by something else first',
      skipped: ['kept', 'gone'],
      title: "Couldn't remove 1 item",
      line: 'Nothing was damaged, and 1 other was already gone: something else removed it first. The reason for each item is below.',
      icon: 'summary-warn',
      header: 'Why these were kept',
    },
  ])('$what: told as gone, never as kept', async ({ skipped, title, line, icon, header }) => {
    const files = skipped.map((_, i) => file(`f${i}.zip`));
    const reasons = skipped.map((k) => (k === 'gone' ? 'Already gone. Something else removed it first.' : 'Refused: no'));
    await startManual(files);
    for (const [i, f] of files.entries()) await emit('clean://progress', progress(f, 'skipped', { done: i + 1, total: files.length }, reasons[i]));
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: files.map((f, i) => skip(f, reasons[i])) });
    expect(heading()).toEqual([title]);
    expect(screen.getByText(line)).toBeTruthy();
    expect(screen.getByTestId(icon)).toBeTruthy();
    expect(screen.getByText(header)).toBeTruthy();
    expect(screen.queryByText(/Nothing was removed/)).toBeNull();
    // Only what is still there is asked about for a password.
    const asked = fake().invocations('plan_admin_delete').map((c) => c.args.paths);
    expect([...new Set(asked.flat())]).toEqual(files.filter((_, i) => skipped[i] === 'kept').map((f) => f.path));
  });

  it('a link deleted for good from the Trash weighs 0 B and is told as deleted permanently', async () => {
    const link = trashItem('old-link', 0);
    const store = await mountWithStore((s) => <CleaningScreen store={s} />);
    await act(() => store().startDeleteTrashItems([link]));
    await settle();
    await emit('clean://progress', progress(link, 'freed', { done: 1, total: 1 }));
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: [] });
    expect(heading()).toEqual(['All done, 0 B freed']);
    expect(screen.getByText('deleted permanently')).toBeTruthy();
    expect(screen.queryByText(/rebuild/)).toBeNull();
  });

  it('offers Finder for a reason that mentions it', async () => {
    const f = trashItem('Setup.pkg');
    await startManual([f]);
    await emit('clean://progress', progress(f, 'skipped', { done: 1, total: 1 }, FINDER));
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: [skip(f, FINDER)] });
    await click('Open Trash in Finder');
    expect(fake().count('open_trash')).toBe(1);
    expect(screen.queryByRole('button', { name: 'Remove with password…' })).toBeNull();
  });

  // Another user's files outside the Trash are not there to empty: Finder is no way on for them,
  // even where a sentence of a Trash item beside them names it.
  it('offers no Finder for what another user owns outside the Trash', async () => {
    const cache = file('com.partial.cache', 8_000_000, `${HOME}/Library/Caches`);
    const roots = 'Belongs to another user on this Mac (id 0): Quvel leaves it';
    await startManual([cache]);
    await emit('clean://progress', progress(cache, 'skipped', { done: 1, total: 1 }, roots));
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: [skip(cache, roots)] });
    expect(within(screen.getByTestId('skipped')).getByText(roots)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Open Trash in Finder' })).toBeNull();
  });

  it('names Finder only for the Trash items it can empty', async () => {
    const outside = file('Setup.pkg', 1_000_000, `${HOME}/Library/Caches`);
    await startManual([outside]);
    await emit('clean://progress', progress(outside, 'skipped', { done: 1, total: 1 }, FINDER));
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: [skip(outside, FINDER)] });
    expect(screen.queryByRole('button', { name: 'Open Trash in Finder' })).toBeNull();
  });

  it('shows hostile names as text', async () => {
    const files = HOSTILE_NAMES.map((n) => trashItem(n));
    await startManual(files);
    act(() => {
      files.forEach((f, i) => fake().emit('clean://progress', progress(f, 'skipped', { done: i + 1, total: 2 })));
    });
    await settle();
    expect(screen.getAllByTestId('activity-line').map((l) => l.textContent)).toEqual([
      '⚠~/.Trash/<img src=x onerror=alert(1)>.zip1 MBskipped',
      '⚠~/.Trash/a"b].png1 MBskipped',
    ]);
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: files.map((f) => skip(f, `${f.name} is protected`)) });
    for (const n of HOSTILE_NAMES) expect(screen.getByText(n)).toBeTruthy();
    expect(screen.getByText('<img src=x onerror=alert(1)>.zip is protected')).toBeTruthy();
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });
});

describe('removing with a password', () => {
  const targets = [trashItem('Old Driver.kext'), trashItem('Helper'), trashItem('a"b].png')];
  const plan = {
    targets: targets.map((t) => t.path),
    names: targets.map((t) => t.name),
    risks: [{ name: 'Old Driver.kext', reason: 'holds a kernel extension, part of macOS itself' }],
  };

  async function summaryWithPlan(answers = {}) {
    installFakeBridge({ answers: { plan_admin_delete: plan, ...answers } });
    const own = trashItem('mine.zip');
    const files = [...targets, own];
    const store = await startManual(files);
    for (const [i, f] of files.entries()) {
      await emit('clean://progress', progress(f, 'skipped', { done: i + 1, total: files.length }, FINDER));
    }
    await finish({ freed_bytes: 0, trashed_bytes: 0, skipped: files.map((f) => skip(f, FINDER)) });
    return store;
  }

  it('asks for a plan of the skipped paths and offers the targets', async () => {
    const store = await summaryWithPlan();
    expect(fake().lastArgs('plan_admin_delete')).toEqual({ paths: [...targets.map((t) => t.path), `${HOME}/.Trash/mine.zip`] });
    await click('Remove with password…');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Remove 3 items as an administrator?');
    expect(dialog.textContent).toContain(adminDeleteBody(plan));
    expect(within(dialog).getByRole('button', { name: 'Enter Password…' })).toBeTruthy();
    await click('Cancel', dialog);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake().count('delete_trash_items_as_admin')).toBe(0);
    expect(store().s.screen).toBe('cleaning');
  });

  it.each([
    ['all three', 3, 'Removed 3 items.'],
    ['two of three', 2, 'Removed 2 of 3. The rest are still there.'],
  ])('removing %s reports it and scans again', async (_, removed, message) => {
    const store = await summaryWithPlan({ delete_trash_items_as_admin: removed });
    const scans = fake().count('start_scan');
    await click('Remove with password…');
    await click('Enter Password…', screen.getByRole('dialog'));
    expect(fake().lastArgs('delete_trash_items_as_admin')).toEqual({ paths: plan.targets });
    expect(screen.getByRole('status').textContent).toBe(message);
    expect(screen.queryByRole('button', { name: 'Remove with password…' })).toBeNull();
    expect(fake().count('start_scan')).toBe(scans + 1);
    expect(store().s.screen).toBe('scanning');
  });

  it('removing the only target uses the singular', async () => {
    const one = { targets: [plan.targets[0]], names: [plan.names[0]], risks: [] };
    await summaryWithPlan({ plan_admin_delete: one, delete_trash_items_as_admin: 1 });
    await click('Remove with password…');
    expect(within(screen.getByRole('dialog')).getByRole('heading').textContent).toBe('Remove 1 item as an administrator?');
    await click('Enter Password…', screen.getByRole('dialog'));
    expect(screen.getByRole('status').textContent).toBe('Removed 1 item.');
  });

  it('a cancelled password prompt keeps the button and starts nothing', async () => {
    await summaryWithPlan({
      delete_trash_items_as_admin: () => {
        throw 'Cancelled. Nothing was removed.';
      },
    });
    const scans = fake().count('start_scan');
    await click('Remove with password…');
    await click('Enter Password…', screen.getByRole('dialog'));
    expect(screen.getByRole('status').textContent).toBe('Cancelled. Nothing was removed.');
    expect(screen.getByRole('button', { name: 'Remove with password…' })).toBeTruthy();
    expect(fake().count('start_scan')).toBe(scans);
  });

  it('a plan that cannot be had says so and offers no password', async () => {
    await summaryWithPlan({
      plan_admin_delete: () => {
        throw 'The Trash could not be read.';
      },
    });
    expect(screen.getByRole('status').textContent).toBe("Couldn't check these items: The Trash could not be read.");
    expect(screen.queryByRole('button', { name: 'Remove with password…' })).toBeNull();
  });

  it('items the user owns get no password offer', async () => {
    await summaryWithPlan({ plan_admin_delete: { targets: [], names: [], risks: [] } });
    expect(screen.queryByRole('button', { name: 'Remove with password…' })).toBeNull();
  });

  it.each([
    [['A'], 'A'],
    [['A', 'B'], 'A and B'],
    [['A', 'B', 'C'], 'A, B and C'],
    [['A', 'B', 'C', 'D', 'E'], 'A, B, C and 2 more'],
  ])('the dialog names %j as %s', (names, named) => {
    expect(adminDeleteBody({ names, risks: [] })).toBe(
      `${named} are owned by the system, so macOS will ask for your password. They are deleted permanently and cannot be recovered. Quvel only ever removes whole items you already put in the Trash.`,
    );
  });

  it('the dialog body warns about risks first', () => {
    expect(
      adminDeleteBody({
        names: ['A', 'B'],
        risks: [
          { name: 'A', reason: 'holds a kernel extension, part of macOS itself' },
          { name: 'B', reason: 'holds a helper that runs with system privileges' },
        ],
      }),
    ).toBe(
      'Careful: A holds a kernel extension, part of macOS itself; B holds a helper that runs with system privileges. Removing a part of macOS can stop your Mac starting up properly. Only continue if you are certain you put this in the Trash on purpose.\n\nA and B are owned by the system, so macOS will ask for your password. They are deleted permanently and cannot be recovered.',
    );
  });
});

describe("the cleaning screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('cleaning', name));
});
