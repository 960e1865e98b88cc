import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { HOME, HOSTILE_NAMES, fake, mountApp, open, historyEntry as entry } from '../../testing/appHarness.jsx';
import { installFakeBridge } from '../../testing/fakeBridge.js';
import { setHome } from '../../home.js';
import { cleanupLines, formatLogLine, groupCleanups } from './model.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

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
      { when: 7, freed: 7, rebuilds: 1, permanent: 6, trashed: 7, skipped: 1, items: { rebuilds: 1, permanent: 2, trashed: 1 } },
      { when: 2, freed: 5, rebuilds: 5, permanent: 0, trashed: 0, skipped: 0, items: { rebuilds: 1, permanent: 0, trashed: 0 } },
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
    // Written by an older Quvel, which kept no reason: read as it always was.
    [entry('SKIP', 0), `2026-03-14 09:05:07  SKIP   ${'~/Library/Caches/thing'.padEnd(42)} skipped  0 B`],
    [
      entry('SKIP', 900_000_000, { path: `${HOME}/Library/Messages`, detail: `Refused: ${HOME}/Library/Messages is protected` }),
      `2026-03-14 09:05:07  SKIP   ${'~/Library/Messages'.padEnd(42)} skipped  900 MB  Refused: ~/Library/Messages is protected`,
    ],
    [
      entry('SKIP', 4_000, { detail: 'Partly removed: 8 KB freed; it stopped at /Volumes/x (Input/output error (os error 5)), and the rest stays' }),
      `2026-03-14 09:05:07  SKIP   ${'~/Library/Caches/thing'.padEnd(42)} skipped  4 KB  Partly removed: 8 KB freed; it stopped at /Volumes/x (Input/output error), and the rest stays`,
    ],
    // Only a skip's detail is its reason; the others' say how the item went, in the cards.
    [entry('FREE', 2_000, { detail: 'deleted permanently' }), `2026-03-14 09:05:07  FREE   ${'~/Library/Caches/thing'.padEnd(42)} freed    2 KB`],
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
    await showState('history', 'empty');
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
    ['removed nothing', { rebuilds: 0, permanent: 0, trashed: 0, skipped: 2 }, ['0 B freed', '0 B freed instantly (rebuilds) · 0 B moved to Trash · 2 skipped', 'Nothing was removed']],
  ])('a cleanup that %s is captioned for what it did', (_, cleanup, lines) => {
    const { headline, detail, note } = cleanupLines(cleanup);
    expect([headline, detail, note]).toEqual(lines);
  });

  it('a job that removed nothing is not told as freed; one whose items weigh nothing is', async () => {
    installFakeBridge({
      answers: {
        read_history: [
          entry('FREE', 0, { ts_ms: 1, name: 'Snapshot', path: 'snapshot://com.apple.TimeMachine.2026-03-14-101500.local' }),
          entry('DONE', 0, { ts_ms: 2, detail: '0 freed · 0 to Trash · 0 skipped' }),
          entry('SKIP', 900_000_000, { ts_ms: 3, detail: 'Protected. Quvel never touches this' }),
          entry('DONE', 0, { ts_ms: 4, detail: '0 freed · 0 to Trash · 1 skipped' }),
        ],
      },
    });
    await mountApp();
    await open('History');
    const [nothing, snapshot] = screen.getAllByTestId('cleanup');
    expect(nothing.textContent).toContain('Nothing was removed');
    expect(nothing.textContent).not.toMatch(/Freed|rebuilds automatically/);
    expect(within(nothing).getByTestId('cleanup-dot').style.background).toBe('var(--text-3)');
    expect(snapshot.textContent).toContain('Freed, rebuilds automatically');
    expect(screen.getByTestId('audit-log').textContent).toContain('skipped  900 MB  Protected. Quvel never touches this');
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

  // The browser scrolls a focused region by these keys; nothing on the screen may take them.
  it('scrolls by keyboard: the page and the audit log take the focus and keep the page keys', async () => {
    await showState('history', 'full');
    const keys = ['PageDown', 'PageUp', ' ', 'ArrowDown', 'ArrowUp', 'ArrowRight', 'ArrowLeft', 'Home', 'End'];
    for (const region of [screen.getByRole('main'), screen.getByTestId('audit-log')]) {
      expect(region.tabIndex).toBe(0);
      region.focus();
      expect(document.activeElement).toBe(region);
      expect(keys.filter((key) => !fireEvent.keyDown(region, { key }))).toEqual([]);
    }
  });
});

describe("the History screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('history', name));
});
