import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { HOME, HOSTILE_NAMES, click, emit, fake, mountApp, open, settle } from '../../testing/appHarness.jsx';
import { TINY_PNG, installFakeBridge, shotRecord } from '../../testing/fakeBridge.js';
import { THUMB_CONCURRENCY, resetThumbQueue } from './thumbQueue.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const T = Date.UTC(2026, 2, 14, 10, 30);
const HOUR = 3_600_000;

const shots = (n, folder = 'Desktop') =>
  Array.from({ length: n }, (_, i) => shotRecord(`${HOME}/${folder}/Screenshot ${String(i).padStart(2, '0')}.png`, 1_000_000 + i, T - i * HOUR));

beforeEach(() => resetThumbQueue());

// Thumbnails answered by the test, one by one; counts the most outstanding.
function deferredThumbs() {
  const state = { calls: [], open: 0, most: 0 };
  fake().answer('screenshot_thumb', (args) => {
    state.open++;
    state.most = Math.max(state.most, state.open);
    return new Promise((resolve) => state.calls.push({ ...args, resolve }));
  });
  state.answer = async (i, value = TINY_PNG) => {
    state.open--;
    state.calls[i].resolve(value);
    await settle();
  };
  return state;
}

const cards = () => screen.queryAllByTestId('shot-card');
const withThumb = () => cards().filter((c) => c.querySelector('img')).length;
const thumbCalls = () => fake().invocations('screenshot_thumb').map((m) => m.args);
const selectButton = () => screen.getByRole('button', { name: /^(Select all|Clear selection)$/ });
const position = () => screen.getByTestId('preview-position').textContent;
const focusWindow = async () => {
  fireEvent.focus(window);
  await settle();
};

describe('the Screenshots screen', () => {
  it('asks for at most four thumbnails at once, in order, until every card has one', async () => {
    installFakeBridge({ answers: { list_screenshots: shots(50) } });
    await mountApp();
    const thumbs = deferredThumbs();
    await open('Screenshots');
    expect(cards()).toHaveLength(50);
    expect(thumbs.calls).toHaveLength(THUMB_CONCURRENCY);
    await thumbs.answer(2);
    expect(thumbs.calls).toHaveLength(5);
    expect(thumbs.calls[4]).toMatchObject({ path: `${HOME}/Desktop/Screenshot 04.png`, size: 480 });
    for (let i = 0; i < 50; i++) if (i !== 2) await thumbs.answer(i);
    expect(thumbs.most).toBe(THUMB_CONCURRENCY);
    expect(thumbs.calls).toHaveLength(50);
    expect(withThumb()).toBe(50);
  });

  it('coming back to the window lists again and asks again for the thumbnails not sent yet', async () => {
    installFakeBridge({ answers: { list_screenshots: shots(10) } });
    await mountApp();
    const thumbs = deferredThumbs();
    await open('Screenshots');
    expect(thumbs.calls).toHaveLength(4);
    await focusWindow();
    expect(fake().count('list_screenshots')).toBe(2);
    for (let i = 0; i < 10; i++) await thumbs.answer(i);
    expect(new Set(thumbs.calls.map((c) => c.path)).size).toBe(10);
    expect(thumbs.calls).toHaveLength(10);
    expect(withThumb()).toBe(10);

    // The end of a clean lists again too.
    await emit('clean://done', { freed_bytes: 0, trashed_bytes: 0, skipped: [] });
    expect(fake().count('list_screenshots')).toBe(3);
    expect(thumbs.calls).toHaveLength(10);
  });

  it('only an image becomes a thumbnail, and a failed one is not asked again', async () => {
    installFakeBridge({
      answers: {
        list_screenshots: shots(3),
        screenshot_thumb: ({ path }) => {
          if (path.endsWith('00.png')) return 'data:text/html,<script>alert(1)</script>';
          if (path.endsWith('01.png')) throw 'refused';
          return TINY_PNG;
        },
      },
    });
    await mountApp();
    await open('Screenshots');
    expect(cards().map((c) => Boolean(c.querySelector('img')))).toEqual([false, false, true]);
    expect(cards()[0].querySelector('[data-icon="photo"]')).toBeTruthy();
    await focusWindow();
    expect(thumbCalls()).toHaveLength(3);
  });

  it('the preview steps round with the arrow keys and the arrows, and Escape closes it', async () => {
    installFakeBridge({ answers: { list_screenshots: shots(3) } });
    await mountApp();
    await open('Screenshots');
    fireEvent.click(screen.getByRole('button', { name: 'Screenshot 02.png' }));
    await settle();
    expect(position()).toBe('3 of 3');
    expect(thumbCalls().at(-1)).toEqual({ path: `${HOME}/Desktop/Screenshot 02.png`, size: 1200 });
    expect(fireEvent.keyDown(window, { key: 'ArrowRight' })).toBe(false);
    await settle();
    expect(position()).toBe('1 of 3');
    expect(screen.getByTestId('preview-name').textContent).toBe('Screenshot 00.png');
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    await settle();
    expect(position()).toBe('3 of 3');
    await click('Previous');
    expect(position()).toBe('2 of 3');
    expect(fireEvent.keyDown(window, { key: 'a' })).toBe(true);
    expect(fireEvent.keyDown(window, { key: 'Escape' })).toBe(false);
    await settle();
    expect(screen.queryByTestId('preview-position')).toBeNull();
    expect(fireEvent.keyDown(window, { key: 'ArrowRight' })).toBe(true);
  });

  it('keeps the previewed card in sight as the preview opens and steps', async () => {
    // jsdom scrolls nothing: the page's own call is recorded instead.
    const seen = [];
    Element.prototype.scrollIntoView = function scrolled(options) {
      seen.push([this.dataset.path, options]);
    };
    installFakeBridge({ answers: { list_screenshots: shots(3) } });
    await mountApp();
    await open('Screenshots');
    const nextFrame = () => act(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    fireEvent.click(screen.getByRole('button', { name: 'Screenshot 02.png' }));
    await settle();
    await nextFrame();
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    await settle();
    await nextFrame();
    expect(seen).toEqual([
      [`${HOME}/Desktop/Screenshot 02.png`, { block: 'nearest', behavior: 'smooth' }],
      [`${HOME}/Desktop/Screenshot 00.png`, { block: 'nearest', behavior: 'smooth' }],
    ]);
    delete Element.prototype.scrollIntoView;
  });

  it('a dialog over the preview keeps Escape: it closes, the preview stays', async () => {
    installFakeBridge({ answers: { list_screenshots: shots(3) } });
    await mountApp();
    await open('Screenshots');
    fireEvent.click(screen.getByRole('button', { name: 'Screenshot 01.png' }));
    await settle();
    await click('Move to Trash', screen.getByRole('complementary', { name: 'Preview' }));
    const dialog = screen.getByRole('dialog');
    fireEvent.keyDown(document.activeElement, { key: 'ArrowRight' });
    fireEvent.keyDown(document.activeElement, { key: 'Escape' });
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(dialog.isConnected).toBe(false);
    expect(position()).toBe('2 of 3');
  });

  it('every tick box is named for its screenshot, with the folder when two share a name', async () => {
    const list = [...shots(2), shotRecord(`${HOME}/Downloads/Screenshot 00.png`, 5, T - 9 * HOUR)];
    installFakeBridge({ answers: { list_screenshots: list } });
    await mountApp();
    await open('Screenshots');
    expect(within(screen.getByTestId('shots-grid')).getAllByRole('checkbox').map((b) => b.getAttribute('aria-label'))).toEqual([
      'Screenshot 00.png in ~/Desktop',
      'Screenshot 01.png',
      'Screenshot 00.png in ~/Downloads',
    ]);
  });

  it('what a clean of another screen removed leaves the grid before the listing after it answers', async () => {
    const list = shots(3);
    installFakeBridge({ answers: { list_screenshots: list } });
    await mountApp();
    await open('Screenshots');
    fake().hold('list_screenshots');
    const job = 30;
    await emit('clean://progress', {
      path: list[1].path, name: list[1].name, size: list[1].size, verb: 'trashed', detail: '',
      freed_bytes: 0, trashed_bytes: list[1].size, done: 1, total: 1, job,
    });
    await emit('clean://done', { freed_bytes: 0, trashed_bytes: list[1].size, skipped: [], job });
    expect(cards().map((c) => c.dataset.path)).toEqual([list[0].path, list[2].path]);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Screenshots · 2 MB');
    await fake().release('list_screenshots', [list[0], list[2]]);
    await settle();
    expect(cards()).toHaveLength(2);
  });

  it('with one screenshot the preview has no arrows; Reveal, Move to Trash and Delete act on it', async () => {
    const [one] = shots(1);
    installFakeBridge({ answers: { list_screenshots: [one] } });
    await mountApp();
    await open('Screenshots');
    fireEvent.click(screen.getByRole('button', { name: one.name }));
    await settle();
    const pane = screen.getByRole('complementary', { name: 'Preview' });
    expect(within(pane).queryByRole('button', { name: 'Next' })).toBeNull();
    // The folder it lies in, named as a folder.
    expect(within(pane).getByText('Folder').nextElementSibling.textContent).toBe('Desktop');
    expect(within(pane).queryByText('Kind')).toBeNull();
    await click('Reveal', pane);
    expect(fake().lastArgs('reveal_screenshot')).toEqual({ path: one.path });
    await click('Move to Trash', pane);
    let dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('1 screenshot to Trash?');
    await click('Cancel', dialog);
    await click('Delete permanently', screen.getByRole('complementary', { name: 'Preview' }));
    dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Delete 1 item permanently?');
    await click('Delete Permanently', dialog);
    expect(fake().lastArgs('start_clean')).toEqual({ items: [{ ...one, category: 'manual_delete', kind: 'entry' }], trashConfirmed: true });
  });

  it('selects all, some or none; the toolbar trashes the ticked ones', async () => {
    const list = shots(5);
    installFakeBridge({ answers: { list_screenshots: list } });
    await mountApp();
    await open('Screenshots');
    const boxes = () => screen.getAllByRole('checkbox');
    fireEvent.click(boxes()[1]);
    fireEvent.click(boxes()[3]);
    await settle();
    expect(boxes().map((b) => b.getAttribute('aria-checked'))).toEqual(['false', 'true', 'false', 'true', 'false']);
    expect(selectButton().textContent).toBe('Clear selection');
    expect(selectButton().querySelector('[data-state]').dataset.state).toBe('some');
    expect(screen.getByTestId('shots-selected').textContent).toBe('2 selected · 2 MB');
    fireEvent.click(selectButton());
    await settle();
    expect(selectButton().textContent).toBe('Select all');
    expect(screen.getByRole('button', { name: 'Trash selected' }).disabled).toBe(true);
    fireEvent.click(selectButton());
    await settle();
    expect(selectButton().querySelector('[data-state]').dataset.state).toBe('on');
    fireEvent.click(boxes()[0]);
    await click('Trash selected');
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('4 screenshots to Trash?');
    await click('Move to Trash', dialog);
    expect(fake().lastArgs('start_clean')).toEqual({
      items: list.slice(1).map((s) => ({ ...s, category: 'manual', kind: 'entry' })),
      trashConfirmed: false,
    });
  });

  it('names the newest one’s folder, marks those outside the screenshot folder, and shows names as text', async () => {
    const [markup] = HOSTILE_NAMES;
    installFakeBridge({
      answers: {
        list_screenshots: [
          shotRecord(`${HOME}/Desktop/Screenshot a.png`, 2_400_000, T),
          shotRecord(`${HOME}/Downloads/Screen Shot ${markup}.png`, 1_000_000, T - HOUR),
          shotRecord(`${HOME}/Desktop/Screenshot b.png`, 1_000_000, 0),
        ],
      },
    });
    await mountApp();
    await open('Screenshots');
    // Named by every folder they are in, not by the newest one's alone.
    expect(screen.getByText(/^3 screenshots in your Desktop and Downloads\. Click one to preview/)).toBeTruthy();
    expect(screen.getByTestId('shots-total').textContent).toBe('· 4 MB');
    const [a, b, c] = cards();
    expect(within(b).getByText('Downloads')).toBeTruthy();
    expect(within(a).queryByText('Desktop')).toBeNull();
    expect(within(c).getByText('—')).toBeTruthy();
    expect(within(b).getAllByText(`Screen Shot ${markup}.png`)).toHaveLength(1);
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });

  it('says where it looked when there is nothing, and that all are gone once they were found', async () => {
    await showState('screenshots', 'empty');
    expect(screen.getByText('None found. Quvel looked in ~/Desktop and the other folders they usually land in.')).toBeTruthy();
    await click('Open ~/Desktop');
    expect(fake().count('open_screenshot_folder')).toBe(1);

    fake().answer('list_screenshots', shots(2));
    await click('Scan again');
    expect(cards()).toHaveLength(2);
    fake().answer('list_screenshots', []);
    await focusWindow();
    expect(screen.getByText('No screenshots left. New ones show up here on their own.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /^Open / })).toBeNull();
  });

  it('a missing screenshot folder and a failed listing both show the empty state', async () => {
    installFakeBridge({ rejects: { list_screenshots: 'boom' }, answers: { screenshot_folder: { path: `${HOME}/Desktop`, exists: false } } });
    await mountApp();
    await open('Screenshots');
    expect(screen.getByText('macOS saves screenshots to ~/Desktop, and that folder is not there any more.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /^Open / })).toBeNull();
  });

  it('"Looking for screenshots…" until the first answer; a later listing wins over an earlier one', async () => {
    await mountApp();
    const answers = [];
    fake().answer('list_screenshots', () => new Promise((resolve) => answers.push(resolve)));
    await open('Screenshots');
    expect(screen.getByText('Looking for screenshots…')).toBeTruthy();
    await focusWindow();
    answers[1](shots(1));
    await settle();
    answers[0](shots(3));
    await settle();
    expect(cards()).toHaveLength(1);
  });
});

describe("the Screenshots screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('screenshots', name));
});
