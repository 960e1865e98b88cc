import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { mailer } from '../../mail.js';
import { HOME, click, emit, fake, heading, mountApp, open, settle } from '../../testing/appHarness.jsx';
import { installFakeBridge } from '../../testing/fakeBridge.js';
import { supportMailUrl } from './model.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const section = (name) => screen.getByRole('region', { name });
const toggle = (name) => screen.getByRole('switch', { name });
const switched = (name) => toggle(name).getAttribute('aria-checked');
const current = () => screen.getByTestId('auto-empty-current').textContent;
const checkLine = () => screen.queryByTestId('check-line');

async function openSettings() {
  await mountApp();
  await open('Settings');
  expect(heading()).toEqual(['Settings']);
}

async function press(el) {
  fireEvent.click(el);
  await settle();
}

async function remount() {
  cleanup();
  await openSettings();
}

describe('the settings screen', () => {
  it('keeps a switched-off protection, 30 days of emptying and the added folders across a remount', async () => {
    await openSettings();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    await press(toggle('Mail'));
    expect(confirm).toHaveBeenCalledWith(
      'Stop protecting Mail?\n\nIt will start appearing in scans and reviews. Quvel still will not select it for you, and anything you do remove goes to the Trash.',
    );
    expect(switched('Mail')).toBe('true');
    expect(fake().count('set_protection')).toBe(0);

    confirm.mockReturnValue(true);
    await press(toggle('Mail'));
    expect(fake().lastArgs('set_protection')).toEqual({ key: 'Library/Mail', on: false });
    expect(switched('Mail')).toBe('false');

    await click('30 days');
    expect(fake().lastArgs('set_settings').settings).toEqual({
      clean_method: 'immediate', auto_empty_days: 30, whitelist: [], updates_auto: true, unprotected: ['Library/Mail'],
    });
    expect(current()).toBe('Currently: 30 days');

    // The folder picker: a new folder, the same one again, then a cancel.
    fake().folderChoice = `${HOME}/Projects`;
    await click('+ Add a folder to protect');
    expect(fake().calls.filter((m) => m.kind === 'dialog.folder').at(-1)).toEqual({ kind: 'dialog.folder', title: 'Choose a folder to protect' });
    const saves = fake().count('set_settings');
    await click('+ Add a folder to protect');
    fake().folderChoice = null;
    await click('+ Add a folder to protect');
    expect(fake().count('set_settings')).toBe(saves);
    expect(screen.getAllByTestId('whitelist-row').map((r) => r.textContent)).toEqual(['Projects~/Projects · locked✕']);

    await remount();
    expect(switched('Mail')).toBe('false');
    expect(switched('Documents')).toBe('true');
    expect(current()).toBe('Currently: 30 days');
    expect(screen.getByRole('button', { name: '30 days' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getAllByTestId('whitelist-row')).toHaveLength(1);
    expect(fake().settings).toEqual({
      clean_method: 'immediate', auto_empty_days: 30, whitelist: [`${HOME}/Projects`], updates_auto: true, unprotected: ['Library/Mail'],
    });

    // Switching back on asks nothing.
    confirm.mockClear();
    await press(toggle('Mail'));
    expect(confirm).not.toHaveBeenCalled();
    expect(fake().lastArgs('set_protection')).toEqual({ key: 'Library/Mail', on: true });
    await press(screen.getByRole('button', { name: 'Remove ~/Projects from protected' }));
    expect(fake().settings.whitelist).toEqual([]);
    expect(fake().settings.unprotected).toEqual([]);
    expect(screen.queryByText('Added by you')).toBeNull();
  });

  it('after a refused switch shows the stored protections, and the next save does not carry the change', async () => {
    installFakeBridge({ settings: { unprotected: ['Pictures'] }, rejects: { set_protection: 'Documents is not one of the built-in protections' } });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await openSettings();
    expect(fake().count('builtin_protected')).toBe(1);
    await press(toggle('Documents'));
    expect(fake().count('builtin_protected')).toBe(2);
    expect(switched('Documents')).toBe('true');
    await click('7 days');
    expect(fake().lastArgs('set_settings').settings.unprotected).toEqual(['Pictures']);
  });

  it.each([
    ['switching off the update check', 'set_settings', async () => press(toggle('Check for updates automatically')), 'Updates & display'],
    ['switching off a protection', 'set_protection', async () => press(toggle('Documents')), 'Protected items · never scanned'],
  ])('shows a save that could not be written (%s) and takes back what is stored', async (_, cmd, change, where) => {
    const sentence =
      "Quvel couldn't save your settings in ~/Library/Application Support/com.quvel.app: Quvel may not write there. What was saved before still holds.";
    installFakeBridge({ rejects: { [cmd]: sentence } });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await openSettings();
    await change();
    expect(within(section(where)).getByRole('alert').textContent).toBe(sentence);
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    // The switch shows the stored state again, and nothing else claims the change held.
    expect(switched(cmd === 'set_settings' ? 'Check for updates automatically' : 'Documents')).toBe('true');
    expect(fake().settings.updates_auto).toBe(true);
    expect(fake().settings.unprotected).toEqual([]);
  });

  it('says why a protection switch snapped back right under that switch, in plain words', async () => {
    // The sentence of an engine that could not tell the home folder, with the system's number.
    const sentence = `Quvel couldn't save your settings in ${HOME}/Library/Application Support/com.quvel.app: Quvel may not write there (os error 13). What was saved before still holds.`;
    installFakeBridge({ rejects: { set_protection: sentence } });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await openSettings();
    await press(toggle('Desktop'));
    const rows = screen.getAllByTestId('protection-row');
    const desktop = rows.find((r) => r.textContent.startsWith('Desktop'));
    const alert = screen.getByRole('alert');
    // Directly after the switch's own row, before the next protection.
    expect(desktop.nextElementSibling).toBe(alert);
    expect(alert.textContent).toBe(
      "Quvel couldn't save your settings in ~/Library/Application Support/com.quvel.app: Quvel may not write there. What was saved before still holds.",
    );
    expect(switched('Desktop')).toBe('true');
  });

  it('shows a refused folder\'s sentence, drops the folder and leaves it out of the next save', async () => {
    const sentence = "Quvel can't protect /Users/ann/caf%E9: its name isn't UTF-8 text, which the settings file can't hold. Rename the folder, then protect it again.";
    installFakeBridge({ settings: { whitelist: [`${HOME}/Projects`] }, rejects: { set_settings: sentence } });
    await openSettings();
    fake().folderChoice = `${HOME}/caf%E9`;
    await click('+ Add a folder to protect');
    expect(screen.getByRole('alert').textContent).toBe(sentence);
    expect(screen.getAllByTestId('whitelist-row')).toHaveLength(1);
    await click('7 days');
    expect(fake().lastArgs('set_settings').settings.whitelist).toEqual([`${HOME}/Projects`]);
  });

  it('writes a protected folder of the home as "~/…", as every screen does, and one elsewhere whole', async () => {
    installFakeBridge({ settings: { whitelist: [`${HOME}/Work/Client%E9`, '/Volumes/Archive', `${HOME}2/Notes`] } });
    await openSettings();
    expect(screen.getAllByTestId('whitelist-row').map((r) => r.textContent)).toEqual([
      'Client\uFFFD~/Work/Client\uFFFD · locked✕',
      'Archive/Volumes/Archive · locked✕',
      `Notes${HOME}2/Notes · locked✕`,
    ]);
    expect(screen.getByRole('button', { name: 'Remove /Volumes/Archive from protected' })).toBeTruthy();
  });

  it('shows macOS as always protected, and the stored delay', async () => {
    installFakeBridge({ settings: { auto_empty_days: 14 } });
    await openSettings();
    const rows = screen.getAllByTestId('protection-row');
    expect(rows).toHaveLength(8);
    const macos = rows.at(-1);
    expect(macos.textContent).toContain('macOS itselfSystem files macOS needs to run.');
    expect(macos.textContent).toContain('Always');
    expect(within(macos).queryByRole('switch')).toBeNull();
    expect(current()).toBe('Currently: 14 days');
    await click('Never');
    expect(current()).toBe('Currently: Never (off)');
    expect(screen.getByRole('button', { name: 'Never' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('draws nothing until the settings arrive, and saves the method and the update switch whole', async () => {
    installFakeBridge({ hold: ['get_settings'] });
    await mountApp();
    await open('Settings');
    expect(heading()).toEqual([]);
    await act(() => fake().release('get_settings'));
    await settle();
    expect(heading()).toEqual(['Settings']);
    await press(screen.getByRole('radio', { name: /^Move junk to Trash/ }));
    await press(toggle('Check for updates automatically'));
    expect(fake().lastArgs('set_settings').settings).toEqual({
      clean_method: 'trash', auto_empty_days: 0, whitelist: [], updates_auto: false, unprotected: [],
    });
    expect(screen.getByRole('radio', { name: /^Move junk to Trash/ }).getAttribute('aria-checked')).toBe('true');
  });

  it('tells whether Full Disk Access is granted and opens System Settings when not', async () => {
    // The window asks once as it starts; the screen's own question is held.
    let answer;
    const held = new Promise((resolve) => {
      answer = resolve;
    });
    let asked = 0;
    installFakeBridge({ answers: { has_full_disk_access: () => (asked++ === 1 ? held : true) } });
    await openSettings();
    const privacy = section('Privacy & access');
    expect(privacy.textContent).toContain('Checking…');
    await act(async () => answer(false));
    await settle();
    expect(privacy.textContent).toContain('Not granted. Some categories (Trash, System Data) stay hidden until you allow it.');
    await click('Open System Settings', privacy);
    expect(fake().count('open_fda_settings')).toBe(1);
    expect(fake().count('has_full_disk_access')).toBe(2);

    await open('Overview');
    await open('Settings');
    expect(section('Privacy & access').textContent).toContain('Granted. Quvel can see caches, Trash and System Data.');
    expect(section('Privacy & access').textContent).toContain('✓ Granted');
  });
});

describe('preferences of the settings screen', () => {
  it('stores appearance, density, sounds and language under "quvel." and reads them back', async () => {
    await openSettings();
    await press(screen.getByRole('button', { name: 'Light' }));
    await press(screen.getByRole('button', { name: 'Purple' }));
    await press(toggle('Dense data mode'));
    await press(toggle('Cleaning sounds'));
    await press(screen.getByRole('button', { name: /English/ }));
    const stored = Object.fromEntries(Object.entries({ ...window.localStorage }).filter(([k]) => k !== 'quvel.onboarded'));
    expect(stored).toEqual({
      'quvel.theme2': 'light', 'quvel.accent': 'purple', 'quvel.dense': 'on', 'quvel.sounds': 'off', 'quvel.language': 'en',
    });
    const root = document.documentElement;
    expect([root.dataset.theme, root.dataset.dense, root.style.getPropertyValue('--accent')]).toEqual(['light', 'on', '#bf5af2']);

    await remount();
    expect(screen.getByRole('button', { name: 'Light' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: 'Purple' }).getAttribute('aria-pressed')).toBe('true');
    expect(switched('Dense data mode')).toBe('true');
    expect(switched('Cleaning sounds')).toBe('false');
  });

  it('counts only "off" as silent', async () => {
    window.localStorage.setItem('quvel.sounds', 'maybe');
    await openSettings();
    expect(switched('Cleaning sounds')).toBe('true');
  });

  it('asks for a language that is not ready by mail, without switching to it', async () => {
    const mail = vi.spyOn(mailer, 'open').mockImplementation(() => {});
    vi.spyOn(window.navigator, 'language', 'get').mockReturnValue('de-DE');
    await openSettings();
    await press(screen.getByRole('button', { name: /Deutsch/ }));
    expect(mail).toHaveBeenCalledWith(
      'mailto:support@quvel.example.com?subject=Quvel%20in%20German&body=I\'d%20use%20Quvel%20in%20German.%0D%0A%0D%0A(Sent%20from%20Settings%20%E2%86%92%20Language.%20My%20Mac%20is%20set%20to%20de-DE.)',
    );
    expect(screen.getByText('Thanks. German moves up the list.')).toBeTruthy();
    expect(window.localStorage.getItem('quvel.language')).toBeNull();
    expect(document.documentElement.getAttribute('lang')).not.toBe('de');
    expect(screen.getByRole('button', { name: /English/ }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: /Deutsch/ }).title).toBe('German is not ready yet. Tell us you want it.');
  });
});

describe('the support mail', () => {
  it('encodes each field, carries model, macOS and version, and never the serial number', async () => {
    installFakeBridge({ hold: ['device_info'] });
    await openSettings();
    const link = () => screen.getByRole('link', { name: 'Email support' }).getAttribute('href');
    expect(link()).toBe(
      'mailto:support@quvel.example.com?subject=Quvel%3A%20bug%20or%20problem&body=Describe%20what%20happened%3A%0D%0A%0D%0A%0D%0AMac%20model%20%2F%20macOS%20version%3A%20%20%2F%20macOS%20%0D%0AQuvel%20version%3A%20%0D%0A',
    );
    expect(section('Updates & display').querySelector('[data-testid="section-value"]')).toBeNull();
    await act(() => fake().release('device_info'));
    await settle();
    expect(link()).toContain('Mac%20model%20%2F%20macOS%20version%3A%20MacBook%20Pro%20%2F%20macOS%2014.5%0D%0AQuvel%20version%3A%201.0.7%0D%0A');
    expect(link()).not.toContain('C02ZK0AAMD6T');
    expect(within(section('Updates & display')).getByTestId('section-value').textContent).toBe('Version 1.0.7');
  });

  it('keeps text that looks like more fields inside its own field', () => {
    const url = supportMailUrl({ model: 'Mac&cc=x@y.z?body=', macos: '14\n5', app_version: '1.0.7' });
    const query = new URL(url).search.slice(1).split('&');
    expect(query.map((p) => p.split('=')[0])).toEqual(['subject', 'body']);
    expect(decodeURIComponent(query[1].slice(5))).toContain('Mac&cc=x@y.z?body= / macOS 14\r\n5');
  });
});

describe('the manual update check', () => {
  const newer = (canInstall) => ({ current: '1.0.7', latest: '1.0.8', newer: true, url: 'https://quvel.example.com/download', notes: '', can_install: canInstall });

  it('says "Checking…" while it runs, then that this is the current version', async () => {
    installFakeBridge({ hold: ['check_update'] });
    await openSettings();
    await click('Check now');
    const button = screen.getByRole('button', { name: 'Checking…' });
    expect(button.disabled).toBe(true);
    expect(checkLine()).toBeNull();
    await act(() => fake().release('check_update'));
    await settle();
    expect(checkLine().textContent).toBe('Quvel 1.0.7 is the current version.');
  });

  it('shows a refused check as its sentence', async () => {
    installFakeBridge({ rejects: { check_update: 'Could not reach quvel.example.com to check for a newer version.' } });
    await openSettings();
    await click('Check now');
    expect(checkLine().textContent).toBe('Could not reach quvel.example.com to check for a newer version.');
    expect(checkLine().style.color).toBe('var(--amber-text)');
  });

  it('installs a newer version with progress, then offers to quit', async () => {
    installFakeBridge({ answers: { check_update: newer(true) }, hold: ['install_update'] });
    await openSettings();
    await click('Check now');
    expect(checkLine().textContent).toBe('Quvel 1.0.8 is out. You have 1.0.7. Install it →');
    await click('Install it →');
    expect(checkLine().textContent).toBe('Downloading Quvel 1.0.8… ');
    await emit('update://progress', { received: 5_000_000, total: 10_000_000 });
    expect(checkLine().textContent).toBe('Downloading Quvel 1.0.8… 50%');
    await act(() => fake().release('install_update'));
    await settle();
    expect(checkLine().textContent).toContain('Quvel 1.0.8 is ready.');
    await click('Quit Quvel →');
    expect(fake().count('quit_for_update')).toBe(1);
  });

  it.each([
    ['a failed install', true, { rejects: { install_update: 'The download did not match its published digest.' } }, 'Install it →', 'Open quvel.example.com →'],
    ['a version that cannot install itself', false, {}, null, 'Download it →'],
  ])('leads to the download page after %s', async (_, canInstall, options, first, link) => {
    installFakeBridge({ answers: { check_update: newer(canInstall) }, ...options });
    await openSettings();
    await click('Check now');
    if (first) {
      await click(first);
      expect(checkLine().textContent).toContain('The download did not match its published digest.');
    }
    await click(link);
    expect(fake().lastArgs('open_page')).toEqual({ name: 'download' });
  });
});

describe("the settings screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('settings', name));
});
