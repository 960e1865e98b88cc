import { describe, expect, it, vi } from 'vitest';
import {
  ACCENTS,
  LANGUAGES,
  accentShades,
  applyAppearance,
  formatLocale,
  hexToRgba,
  readAccent,
  readDense,
  readTheme,
  setAccent,
  setDense,
  setTheme,
  textDirection,
  uiLanguage,
} from './appearance.js';
import { readPref, removePref, writePref } from './prefs.js';
import { initialState } from './store/useStore.js';

const ls = () => window.localStorage;
const root = () => document.documentElement;
const systemLanguage = (tag) => vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag);

describe('preferences', () => {
  it('with empty storage: dark, blue, normal numbers, English, sounds on, onboarding shown', () => {
    applyAppearance();
    expect(root().getAttribute('data-theme')).toBe('dark');
    expect(root().getAttribute('data-dense')).toBe('off');
    expect(root().getAttribute('lang')).toBe('en');
    expect(root().getAttribute('dir')).toBe('ltr');
    expect(root().style.getPropertyValue('--accent')).toBe('#0a84ff');
    expect(root().style.getPropertyValue('--accent-soft')).toBe('rgba(10, 132, 255, 0.14)');
    expect(readPref('sounds')).toBeNull();
    expect(initialState().screen).toBe('onboarding');
  });

  it.each([
    ['light', 'light'],
    ['Light', 'dark'],
    ['dark', 'dark'],
    [' light', 'dark'],
    ['', 'dark'],
  ])('theme2 %j gives %s', (stored, theme) => {
    ls().setItem('quvel.theme2', stored);
    expect(readTheme()).toBe(theme);
  });

  it.each([
    ['on', true],
    ['off', false],
    ['On', false],
    ['1', false],
  ])('dense %j is %s', (stored, on) => {
    ls().setItem('quvel.dense', stored);
    expect(readDense()).toBe(on);
  });

  it('an accent not in the table counts as blue', () => {
    ls().setItem('quvel.accent', 'teal');
    expect(readAccent()).toBe(ACCENTS[0]);
    ls().setItem('quvel.accent', 'pink');
    expect(readAccent().value).toBe('#ff2d78');
  });

  it('moves a value from the former prefix at its first read', () => {
    ls().setItem('vellor.dense', 'on');
    expect(readPref('dense')).toBe('on');
    expect(ls().getItem('quvel.dense')).toBe('on');
    expect(ls().getItem('vellor.dense')).toBeNull();
    expect(readPref('dense')).toBe('on');
  });

  it('reads the current prefix when both exist and leaves the old copy', () => {
    ls().setItem('vellor.theme2', 'dark');
    ls().setItem('quvel.theme2', 'light');
    expect(readPref('theme2')).toBe('light');
    expect(ls().getItem('vellor.theme2')).toBe('dark');
    removePref('theme2');
    expect(ls().getItem('vellor.theme2')).toBeNull();
    expect(ls().getItem('quvel.theme2')).toBeNull();
  });

  it('a storage that throws never surfaces', () => {
    const boom = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(boom);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(boom);
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(boom);
    expect(readPref('theme2')).toBeNull();
    expect(() => writePref('theme2', 'light')).not.toThrow();
    expect(() => removePref('theme2')).not.toThrow();
    expect(() => applyAppearance()).not.toThrow();
    expect(root().getAttribute('data-theme')).toBe('dark');
  });

  it('a missing local storage answers null too', () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('disabled', 'SecurityError');
    });
    expect(readPref('onboarded')).toBeNull();
    expect(() => writePref('onboarded', '1')).not.toThrow();
  });
});

describe('appearance', () => {
  it('removes the obsolete theme key under both prefixes', () => {
    ls().setItem('quvel.theme', 'light');
    ls().setItem('vellor.theme', 'light');
    applyAppearance();
    expect(ls().getItem('quvel.theme')).toBeNull();
    expect(ls().getItem('vellor.theme')).toBeNull();
    expect(root().getAttribute('data-theme')).toBe('dark');
  });

  it('setters store and apply at once', () => {
    setTheme('light');
    setAccent('green');
    setDense(true);
    expect(ls().getItem('quvel.theme2')).toBe('light');
    expect(ls().getItem('quvel.dense')).toBe('on');
    expect(root().getAttribute('data-theme')).toBe('light');
    expect(root().getAttribute('data-dense')).toBe('on');
    expect(root().style.getPropertyValue('--accent')).toBe('#30d158');
    expect(root().style.getPropertyValue('--accent-soft')).toBe('rgba(48, 209, 88, 0.14)');
    expect(root().style.getPropertyValue('--accent-fill')).toBe('#1e8738');
    expect(root().style.getPropertyValue('--accent-ink-dark')).toBe('#38d35f');
  });

  it('each accent carries the fill and text shades its contrast rule gives', () => {
    for (const { value, fill, inkLight, inkDark } of ACCENTS) {
      expect({ fill, inkLight, inkDark }, value).toEqual(accentShades(value));
    }
  });

  it('hexToRgba', () => {
    expect(hexToRgba('#0a84ff', 0.14)).toBe('rgba(10, 132, 255, 0.14)');
    expect(hexToRgba('ff3b30', 1)).toBe('rgba(255, 59, 48, 1)');
  });
});

describe('language', () => {
  it.each([
    // system, stored, interface language, format locale
    ['en-US', null, 'en', 'en-US'],
    ['de-DE', null, 'en', 'de-DE'],
    ['de-DE', 'en', 'en', 'en'],
    ['en-GB', 'en', 'en', 'en-GB'],
    ['EN-us', null, 'en', 'EN-us'],
    ['fr-FR', 'de', 'en', 'de'],
    ['ar-EG', null, 'en', 'ar-EG'],
  ])('system %s, stored %s: interface %s, numbers in %s', (sys, stored, ui, locale) => {
    systemLanguage(sys);
    if (stored) writePref('language', stored);
    expect(uiLanguage()).toBe(ui);
    expect(formatLocale()).toBe(locale);
  });

  it('falls back to en-US when the web view reports no language', () => {
    systemLanguage('');
    expect(formatLocale()).toBe('en-US');
  });

  it('only ready languages count and only Arabic runs right to left', () => {
    expect(LANGUAGES.filter((l) => l.ready).map((l) => l.tag)).toEqual(['en']);
    writePref('language', 'ar');
    expect(uiLanguage()).toBe('en');
    expect(textDirection()).toBe('ltr');
    expect(LANGUAGES.find((l) => l.rtl).tag).toBe('ar');
  });
});
