import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { click, emit, fake, heading, nav, settle, mountCancelled as window_ } from '../../testing/appHarness.jsx';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const NEWER = { current: '1.0.7', latest: '1.0.8', newer: true, url: 'https://quvel.example.com/download', notes: '', can_install: true };
const pill = () => screen.getByTestId('update-pill').textContent;
const line = () => screen.getByTestId('update-line').textContent;
const bannerText = () => screen.queryByTestId('update-text')?.textContent ?? null;

async function openAbout() {
  fireEvent.click(within(nav()).getByRole('button', { name: 'About' }));
  await settle();
  expect(heading()).toEqual(['Quvel']);
}

describe('the About screen', () => {
  it('checks each time it opens, also with automatic checks off, and says it is up to date', async () => {
    await window_({ settings: { updates_auto: false }, hold: ['device_info'] });
    expect(fake().count('check_update')).toBe(0);
    await openAbout();
    expect(screen.getByTestId('about-version').textContent).toBe('Version … · universal binary');
    await act(() => fake().release('device_info'));
    await settle();
    expect(screen.getByTestId('about-version').textContent).toBe('Version 1.0.7 · universal binary');
    expect(pill()).toBe('Up to date');
    expect(line()).toBe('Checked against quvel.example.com');
    expect(screen.getAllByTestId('requirement').map((r) => r.firstChild.nextSibling.firstChild.textContent)).toEqual([
      'macOS 12 Monterey or later', 'Apple Silicon & Intel', '4 GB RAM minimum', '~100 MB free disk space',
      'Full Disk Access', 'Administrator privileges',
    ]);
    expect(screen.getByTestId('about-note').textContent).toMatch(/^Works offline\. .*quvel\.example\.com.*There is no telemetry/);
    await click('Overview');
    await openAbout();
    expect(fake().count('check_update')).toBe(2);
  });

  it('without an answer reads as the universal build', async () => {
    await window_({ rejects: { check_update: 'Could not reach quvel.example.com. Check your connection.' } });
    await openAbout();
    expect(pill()).toBe('Universal build');
    expect(line()).toBe('Universal binary, Intel and Apple Silicon');
  });

  it('offers a newer version: the download page without a digest', async () => {
    await window_({ settings: { updates_auto: false }, answers: { check_update: { ...NEWER, can_install: false } } });
    await openAbout();
    expect(pill()).toBe('Quvel 1.0.8 is out');
    expect(line()).toBe('');
    await click('Download it →');
    expect(fake().lastArgs('open_page')).toEqual({ name: 'download' });
  });

  it('a second install while the banner’s runs fails with its sentence, and the banner’s goes on', async () => {
    let finish = null;
    await window_({
      answers: {
        check_update: NEWER,
        install_update: () => {
          if (finish) throw 'A download is already running.';
          return new Promise((resolve) => {
            finish = resolve;
          });
        },
      },
    });
    expect(bannerText()).toBe('Quvel 1.0.8 is available. You have 1.0.7.');
    await click('Install');
    await openAbout();
    await click('Install it →');
    expect(line()).toBe('A download is already running.');
    expect(bannerText()).toBe('Downloading Quvel 1.0.8…');
    await emit('update://progress', { received: 30, total: 0 });
    expect(line()).toBe('A download is already running.');
    expect(screen.queryByTestId('download-pct')).toBeNull();
    await emit('update://progress', { received: 30, total: 60 });
    expect(screen.getByTestId('download-pct').textContent).toBe('50%');
    act(() => finish('1.0.8'));
    await settle();
    expect(bannerText()).toBe('Quvel 1.0.8 is ready. Quit Quvel, then drag it onto Applications.');
  });

  it('follows its own download, with nothing after "Downloading…" while the size is unknown', async () => {
    await window_({ settings: { updates_auto: false }, answers: { check_update: NEWER }, hold: ['install_update'] });
    await openAbout();
    await click('Install it →');
    expect(line()).toBe('Downloading… ');
    expect(screen.queryByRole('button', { name: 'Install it →' })).toBeNull();
    await emit('update://progress', { received: 1, total: 3 });
    expect(line()).toBe('Downloading… 33%');
    await act(() => fake().release('install_update', '1.0.8'));
    await settle();
    expect(line()).toBe('Quit Quvel, then drag it onto Applications.');
    expect(screen.queryByRole('button', { name: /Quit/ })).toBeNull();
  });
});

describe("the About screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('about', name));
});
