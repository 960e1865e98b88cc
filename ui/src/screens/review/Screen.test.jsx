import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CATEGORIES } from '../../store/categories.js';
import { HOME, click, fake, mountApp, mountWithStore, open, runScan, settle } from '../../testing/appHarness.jsx';
import { SOURCES, sampleSourceResults, scanItem, sourceResult } from '../../testing/fakeBridge.js';
import ReviewScreen from './Screen.jsx';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const bar = () => screen.getByTestId('selected-total').textContent;
const cleanButton = () => screen.getByRole('button', { name: 'Quvel selected' });
const box = (name) => screen.getByRole('checkbox', { name });
const group = (id) => screen.getByTestId(`group-${id}`);
const rowsOf = (id) => within(group(id)).queryAllByTestId('review-row');

function resultsWith(extra) {
  return sampleSourceResults(HOME).map((r) => (extra[r.source] ? { ...r, items: [...r.items, ...extra[r.source]] } : r));
}

const many = (n, source, tier, size = 1_000_000) =>
  Array.from({ length: n }, (_, i) => scanItem(`${HOME}/many/${source}/${i + 1}`, source, size, tier, 'Generated.', `item ${i + 1}`));

beforeEach(() => {
  Element.prototype.scrollIntoView = vi.fn();
});

describe('the review', () => {
  it('before any result shows only the protected examples and a disabled button', async () => {
    await mountApp();
    await open('Review list');
    expect(screen.queryAllByTestId('review-row')).toEqual([]);
    expect(screen.getAllByTestId('protected-row').map((r) => r.textContent)).toEqual([
      'Photos LibraryIrreplaceable. Excluded from every scan.',
      'iCloud Drive (local copies)Your actual files, kept on-device. Never touched.',
      'Mail attachmentsMay be the only copy of an attachment.',
    ]);
    expect(group('protected').textContent).toContain('Your real data. Quvel never selects these.');
    expect(bar()).toBe('0 B · 0 items');
    expect(cleanButton().disabled).toBe(true);
  });

  // Each caption says what the group does with its rows: which are ticked, and where they go.
  it.each([
    ['Your downloads. Selected, and they go to the Trash.', 'installers', 'installers', [['Docker.dmg', 'green']]],
    ['Green ones selected, to the Trash. The rest are your call.', 'installers', 'installers', [['Docker.dmg', 'green'], ['Tool.pkg', 'amber']]],
    ['Green ones rebuild and are selected. The rest are your call.', 'dev_caches', 'dev', [['_cacache', 'green'], ['torch', 'amber']]],
    ['Rebuild automatically. Auto-selected.', 'dev_caches', 'dev', [['_cacache', 'green']]],
  ])('"%s" heads a group of %s rows, ticked as it says', async (caption, source, id, rows) => {
    const items = rows.map(([name, tier], i) => scanItem(`${HOME}/x/${name}`, source, 1_000 - i, tier, 'r', name));
    await mountApp();
    await runScan({ results: SOURCES.map((s) => sourceResult(s, s === source ? items : [])) });
    await open('Review list');
    expect(within(group(id)).getByText(caption)).toBeTruthy();
    expect(rows.map(([name]) => box(name).getAttribute('aria-checked'))).toEqual(rows.map(([, tier]) => String(tier === 'green')));
  });

  it('two rows of one name in a group are told apart by where they lie', async () => {
    const caches = [
      scanItem(`${HOME}/Library/Containers/a/Data/Library/Caches`, 'sandbox_caches', 2, 'green', 'r', 'Caches'),
      scanItem(`${HOME}/Library/Containers/b/Data/Library/Caches`, 'sandbox_caches', 1, 'green', 'r', 'Caches'),
    ];
    await mountApp();
    await runScan({ results: SOURCES.map((s) => sourceResult(s, s === 'sandbox_caches' ? caches : [])) });
    await open('Review list');
    expect(rowsOf('caches').map((r) => r.getAttribute('aria-label'))).toEqual([
      'Caches in ~/Library/Containers/a/Data/Library',
      'Caches in ~/Library/Containers/b/Data/Library',
    ]);
  });

  it('groups by category, preselects green only and counts the selection', async () => {
    await mountApp();
    await runScan();
    await open('Review list');
    const shown = [...document.querySelectorAll('[data-testid^="group-"]')].map((g) => g.dataset.testid.slice(6));
    expect(shown).toEqual(['caches', 'logs', 'trash', 'dev', 'installers', 'amber-system', 'ai-models', 'protected']);
    expect(within(group('caches')).getByText('System caches')).toBeTruthy();
    expect(within(group('caches')).getByText('Rebuild automatically. Auto-selected.')).toBeTruthy();
    expect(within(group('trash')).getByText('Emptying always asks first.')).toBeTruthy();
    expect(within(group('ai-models')).getByText('Safe, but worth a glance before removing.')).toBeTruthy();
    // The caches category takes its three sources together, largest first.
    expect(rowsOf('caches').map((r) => r.getAttribute('aria-label'))).toEqual([
      'com.spotify.client',
      'Google',
      'Slack',
      'com.apple.Safari',
      'Slack (sandbox)',
    ]);
    expect(box('Google').getAttribute('aria-checked')).toBe('true');
    expect(box('Ollama models').getAttribute('aria-checked')).toBe('false');
    expect(screen.getByText('App cache. The app rebuilds it when it needs it.', { selector: '[title="~/Library/Caches/Google"]' })).toBeTruthy();
    expect(bar()).toBe('9.2 GB · 11 items');

    fireEvent.click(box('Ollama models'));
    expect(box('Ollama models').getAttribute('aria-checked')).toBe('true');
    expect(bar()).toBe('16.6 GB · 12 items');
    fireEvent.click(box('Google'));
    expect(bar()).toBe('15.7 GB · 11 items');

    expect(group('protected').textContent).toContain('4.1 GB · never selected');
    const lock = within(group('protected')).getAllByTitle('Protected. Quvel never selects this');
    expect(lock).toHaveLength(2);
    expect(within(group('protected')).getAllByTestId('protected-row')[0].textContent).toBe('Mail~/Library/Mail3.2 GB');
  });

  it('a red item in a group can never be ticked and never counts', async () => {
    const whitelisted = scanItem(`${HOME}/Library/Caches/Keep`, 'caches', 5_000_000_000, 'red', 'You protect this folder.');
    await mountApp();
    await runScan({ results: resultsWith({ caches: [whitelisted] }) });
    await open('Review list');
    const before = bar();
    fireEvent.click(box('Keep'));
    fireEvent.click(box('Keep'));
    await settle();
    expect(box('Keep').getAttribute('aria-checked')).toBe('false');
    expect(box('Keep').getAttribute('aria-disabled')).toBe('true');
    expect(bar()).toBe(before);
  });

  // As the native side sends them: red, with the sentence the clean would refuse them with.
  it('what a clean would refuse shows its sentence, is never ticked, and counts in neither "Clean now" nor "Safe to free"', async () => {
    const disk = `${HOME}/Library/Caches/com.disk.app`;
    const view = `${HOME}/Library/Caches/com.view.app`;
    const refused = [
      scanItem(disk, 'caches', 3_000_000_000, 'red', `Refused: ${disk} holds another disk mounted at ${disk}/data/disk`),
      scanItem(view, 'caches', 2_000_000_000, 'red', `Refused: ${view} is protected`),
    ];
    const figures = async () => {
      await open('Overview');
      const clean = within(screen.getByTestId('status-card')).getByRole('button', { name: /^Clean now/ }).textContent;
      await open('System Data');
      return { clean, system: screen.getAllByTestId('figure-value').map((f) => f.textContent) };
    };
    await mountApp();
    await runScan();
    const without = await figures();
    await runScan({ results: resultsWith({ caches: refused }) });
    const withRefused = await figures();

    expect(withRefused.clean).toBe(without.clean);
    // Found and Off limits grow by the 5 GB; Safe to free and Yours to decide stay.
    expect(without.system).toEqual(['38.4 GB', '8.2 GB', '26.1 GB', '4.1 GB']);
    expect(withRefused.system).toEqual(['43.4 GB', '8.2 GB', '26.1 GB', '9.1 GB']);
    await open('Review list');
    for (const item of refused) {
      // Whole, with the home folder as "~": the end of it says where.
      const said = item.reason.replaceAll(HOME, '~');
      const row = screen.getAllByTestId('review-row').find((r) => r.textContent.includes(said));
      expect(row).toBeTruthy();
      const reason = within(row).getByText(said);
      expect(reason.style.whiteSpace).not.toBe('nowrap');
      expect(reason.style.textOverflow).not.toBe('ellipsis');
      expect(within(row).getByTestId('row-tier').dataset.tier).toBe('red');
      expect(box(item.name).getAttribute('aria-checked')).toBe('false');
      fireEvent.click(box(item.name));
      expect(box(item.name).getAttribute('aria-checked')).toBe('false');
    }
    await click('Quvel selected');
    const sent = fake().lastArgs('start_clean')?.items ?? [];
    expect(sent.map((i) => i.path)).not.toContain(disk);
    expect(sent.map((i) => i.path)).not.toContain(view);
  });

  // As the native side sends what the user may remove only in part: the part that would go as
  // the size, and an item of which nothing would go red at no size, with its clean's sentence.
  it('an item offered in part counts what would go, and one of which nothing would go counts nowhere', async () => {
    const partial = `${HOME}/Library/Caches/com.partial.cache`;
    const foreign = `${HOME}/Library/Caches/com.foreign.only`;
    const roots = 'Belongs to another user on this Mac (id 0): Quvel leaves it';
    const offered = [
      scanItem(partial, 'caches', 300_000_000, 'green', '300 MB can be freed; 8 MB inside stays: 6 MB belongs to another user, 2 MB is locked'),
      scanItem(foreign, 'caches', 0, 'red', roots),
    ];
    const figures = async () => {
      await open('Overview');
      const clean = within(screen.getByTestId('status-card')).getByRole('button', { name: /^Clean now/ }).textContent;
      await open('System Data');
      const system = screen.getAllByTestId('figure-value').map((f) => f.textContent);
      await open('Review list');
      return { clean, system, review: bar() };
    };
    await mountApp();
    await runScan();
    const without = await figures();
    await runScan({ results: resultsWith({ caches: offered }) });
    const withOffered = await figures();

    expect(without).toEqual({ clean: 'Clean now · 9.2 GB of disk', system: ['38.4 GB', '8.2 GB', '26.1 GB', '4.1 GB'], review: '9.2 GB · 11 items' });
    // The 300 MB that would go, and nothing of what stays, in every figure.
    expect(withOffered).toEqual({ clean: 'Clean now · 9.5 GB of disk', system: ['38.7 GB', '8.5 GB', '26.1 GB', '4.1 GB'], review: '9.5 GB · 12 items' });
    const row = screen.getAllByTestId('review-row').find((r) => r.textContent.includes(roots));
    expect(within(row).getByTestId('row-tier').dataset.tier).toBe('red');
    expect(box('com.foreign.only').getAttribute('aria-checked')).toBe('false');
    await click('Quvel selected');
    await click('Empty Trash', screen.getByRole('dialog'));
    const sent = fake().lastArgs('start_clean').items;
    expect(sent.find((i) => i.path === partial)?.size).toBe(300_000_000);
    expect(sent.map((i) => i.path)).not.toContain(foreign);
  });

  it('a green group of 61 shows 60 rows, and the 61st still counts and is cleaned', async () => {
    const logs = many(61, 'logs', 'green', 2_000_000);
    const results = SOURCES.map((s) => sourceResult(s, s === 'logs' ? logs : []));
    await mountApp();
    await runScan({ results });
    await open('Review list');
    expect(rowsOf('logs')).toHaveLength(60);
    expect(screen.getByTestId('more-line').textContent).toBe('+ 1 more, all included · 2 MBShow all');
    expect(bar()).toBe('122 MB · 61 items');
    await click('Quvel selected');
    const sent = fake().lastArgs('start_clean').items;
    expect(sent).toHaveLength(61);
    expect(sent[60]).toEqual({ path: `${HOME}/many/logs/61`, name: 'item 61', category: 'logs', size: 2_000_000, kind: 'entry' });
  });

  it('an amber group of 61 says what is selected and offers the rest', async () => {
    const results = SOURCES.map((s) => sourceResult(s, s === 'orphans' ? many(61, 'orphans', 'amber') : []));
    await mountApp();
    await runScan({ results });
    await open('Review list');
    expect(screen.getByTestId('more-line').textContent).toBe('+ 1 more, none selected · 1 MBShow all');
    await click('Show all');
    expect(rowsOf('amber-system')).toHaveLength(61);
    expect(screen.queryByTestId('more-line')).toBeNull();
    fireEvent.click(box('item 61'));
    expect(bar()).toBe('1 MB · 1 item');
  });

  it('a green group of 70 across two sources shows its largest first, and every row can be unticked', async () => {
    // The sandbox source comes second in its category, yet holds the largest caches.
    const small = many(68, 'caches', 'green', 1_000_000);
    const large = [
      scanItem(`${HOME}/Library/Containers/a/Data/Library/Caches`, 'sandbox_caches', 39_000_000, 'green', 'r', 'big one'),
      scanItem(`${HOME}/Library/Containers/b/Data/Library/Caches`, 'sandbox_caches', 23_000_000, 'green', 'r', 'big two'),
    ];
    const results = SOURCES.map((s) => sourceResult(s, s === 'caches' ? small : s === 'sandbox_caches' ? large : []));
    await mountApp();
    await runScan({ results });
    await open('Review list');
    expect(rowsOf('caches').slice(0, 2).map((r) => r.getAttribute('aria-label'))).toEqual(['big one', 'big two']);
    expect(screen.getByTestId('more-line').textContent).toBe('+ 10 more, all included · 10 MBShow all');
    expect(bar()).toBe('130 MB · 70 items');
    fireEvent.click(box('big one'));
    expect(bar()).toBe('91 MB · 69 items');
    await click('Show all');
    expect(rowsOf('caches')).toHaveLength(70);
    fireEvent.click(box('item 68'));
    expect(bar()).toBe('90 MB · 68 items');
    await click('Quvel selected');
    const sent = fake().lastArgs('start_clean').items.map((i) => i.name);
    expect(sent).toHaveLength(68);
    expect(sent).not.toContain('big one');
    expect(sent).not.toContain('item 68');
  });

  it('each row shows its own tier, and the whole row toggles', async () => {
    const torch = scanItem(`${HOME}/.cache/torch`, 'dev_caches', 900_000_000, 'amber', 'Re-downloads packages on demand.');
    const hub = scanItem(`${HOME}/.cache/torch/hub`, 'ai_models', 700_000_000, 'amber', 'Weights.', 'PyTorch hub cache');
    await mountApp();
    await runScan({ results: resultsWith({ dev_caches: [torch], ai_models: [hub] }) });
    await open('Review list');
    const row = box('torch');
    // Amber inside a green group: not a green item the user unticked.
    expect(row.getAttribute('aria-checked')).toBe('false');
    expect(within(row).getByTestId('row-tier').dataset.tier).toBe('amber');
    expect(within(row).getByText('Your call')).toBeTruthy();
    expect(within(box('Google')).queryByText('Auto-selected')).toBeNull();
    const before = bar();
    fireEvent.click(within(row).getByText('Re-downloads packages on demand.'));
    expect(row.getAttribute('aria-checked')).toBe('true');
    expect(bar()).toBe('10.1 GB · 12 items');
    // The folder inside it is counted once, with the folder that holds it.
    fireEvent.click(box('PyTorch hub cache'));
    expect(box('PyTorch hub cache').getAttribute('aria-checked')).toBe('true');
    expect(bar()).toBe('10.1 GB · 12 items');
    fireEvent.keyDown(row, { key: ' ' });
    fireEvent.keyDown(box('PyTorch hub cache'), { key: 'Enter' });
    expect(bar()).toBe(before);
  });

  it('while a clean runs, "Quvel selected" waits and the running clean is one click away', async () => {
    await mountApp();
    await runScan();
    await open('Review list');
    fireEvent.click(box('old-project.zip'));
    fireEvent.click(box('Screen Recording.mov'));
    await click('Quvel selected');
    await open('Review list');
    expect(cleanButton().disabled).toBe(true);
    await click('A clean is running · show it');
    expect(screen.getByText('Purging safe space…')).toBeTruthy();
    act(() => fake().runClean(fake().lastArgs('start_clean').items));
    await settle();
    await open('Review list');
    expect(screen.queryByRole('button', { name: 'A clean is running · show it' })).toBeNull();
  });

  it('sizes of 0 show "—" in a group and "0 B" among the protected', async () => {
    const results = SOURCES.map((s) =>
      sourceResult(
        s,
        s === 'snapshots'
          ? [scanItem('snapshot://com.apple.TimeMachine.2026-03-01', 'snapshots', 0, 'amber', 'Local snapshot.', 'Snapshot')]
          : s === 'protected'
            ? [scanItem(`${HOME}/Pictures`, 'protected', 0, 'red', 'Photos.', 'Pictures')]
            : [],
      ),
    );
    await mountApp();
    await runScan({ results });
    await open('Review list');
    expect(rowsOf('amber-system')[0].textContent).toBe('SnapshotLocal snapshot.—');
    expect(screen.getByTestId('protected-row').textContent).toBe('Pictures~/Pictures0 B');
  });
});

describe('cleaning from the review', () => {
  const expected = () =>
    sampleSourceResults(HOME)
      .flatMap((r) => r.items)
      .filter((i) => i.tier === 'green')
      .map(({ path, name, category, size, kind }) => ({ path, name, category, size, kind }));

  it('with Trash items selected asks "Empty Trash too?" and sends exactly the selection', async () => {
    await mountApp();
    await runScan();
    await open('Review list');
    fireEvent.click(box('Ollama models'));
    await click('Quvel selected');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Empty Trash too?');
    expect(fake().count('start_clean')).toBe(0);
    await click('Empty Trash', dialog);
    const want = expected();
    const ollama = sampleSourceResults(HOME).find((r) => r.source === 'ai_models').items[0];
    const at = want.findIndex((i) => i.category === 'app_datacaches') + 2;
    want.splice(at, 0, { path: ollama.path, name: ollama.name, category: 'ai_models', size: ollama.size, kind: 'entry' });
    expect(fake().invocations('start_clean')).toHaveLength(1);
    expect(fake().lastArgs('start_clean')).toEqual({ items: want, trashConfirmed: true });
    expect(screen.getByText('Purging safe space…')).toBeTruthy();
  });

  it('without Trash items cleans at once with the confirmation flag unset', async () => {
    await mountApp();
    await runScan();
    await open('Review list');
    fireEvent.click(box('old-project.zip'));
    fireEvent.click(box('Screen Recording.mov'));
    await click('Quvel selected');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake().lastArgs('start_clean')).toEqual({
      items: expected().filter((i) => i.category !== 'trash'),
      trashConfirmed: false,
    });
  });
});

describe('focus', () => {
  const mountReview = () => mountWithStore((store) => <ReviewScreen store={store} onClean={() => {}} />);

  it('highlights and scrolls to the focused group, on each change of focus', async () => {
    const store = await mountReview();
    await runScan();
    act(() => store().goReview('ai-models'));
    expect(group('ai-models').style.border).toBe('1px solid var(--accent)');
    expect(group('caches').style.border).not.toBe('1px solid var(--accent)');
    expect(Element.prototype.scrollIntoView).toHaveBeenLastCalledWith({ behavior: 'smooth', block: 'start' });
    expect(Element.prototype.scrollIntoView.mock.contexts.at(-1)).toBe(group('ai-models'));
    act(() => store().goReview('protected'));
    expect(Element.prototype.scrollIntoView.mock.contexts.at(-1)).toBe(group('protected'));
    expect(screen.queryByTestId('empty-group')).toBeNull();
  });

  it.each([
    ['dev', 'Developer & AI-tool caches is empty.'],
    ['nonsense', 'That group is empty.'],
  ])('a focus on %s with nothing found shows the notice', async (id, bold) => {
    const store = await mountReview();
    await runScan({ results: SOURCES.map((s) => sourceResult(s, [])) });
    act(() => store().goReview(id));
    const notice = screen.getByTestId('empty-group');
    expect(notice.querySelector('strong').textContent).toBe(bold);
    expect(notice.textContent).toBe(
      `${bold} Quvel found nothing of that kind on this Mac, so there is nothing to review. Anything it did find is listed below.`,
    );
  });

  it('the closing text leads to the space map and the settings', async () => {
    const store = await mountReview();
    await click('Space map');
    expect(store().s.screen).toBe('spacemap');
    await click('Settings → Protected items');
    expect(store().s.screen).toBe('settings');
    expect(CATEGORIES).toHaveLength(7);
  });
});

describe("the review's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('review', name));
});
