// Theme, accent, density and language, and how they land on the root element.
import { readPref, removePref, writePref } from './prefs.js';

export const LANGUAGES = Object.freeze([
  { tag: 'en', name: 'English', endonym: 'English', ready: true },
  { tag: 'de', name: 'German', endonym: 'Deutsch', ready: false },
  { tag: 'ja', name: 'Japanese', endonym: '日本語', ready: false },
  { tag: 'fr', name: 'French', endonym: 'Français', ready: false },
  { tag: 'es', name: 'Spanish', endonym: 'Español', ready: false },
  { tag: 'zh-Hans', name: 'Chinese (Simplified)', endonym: '简体中文', ready: false },
  { tag: 'ar', name: 'Arabic', endonym: 'العربية', ready: false, rtl: true },
]);

export const ACCENTS = Object.freeze([
  { id: 'blue', label: 'Blue', value: '#0a84ff' },
  { id: 'purple', label: 'Purple', value: '#bf5af2' },
  { id: 'pink', label: 'Pink', value: '#ff2d78' },
  { id: 'red', label: 'Red', value: '#ff3b30' },
  { id: 'orange', label: 'Orange', value: '#ff9f0a' },
  { id: 'yellow', label: 'Yellow', value: '#ffd60a' },
  { id: 'green', label: 'Green', value: '#30d158' },
  { id: 'graphite', label: 'Graphite', value: '#8e8e93' },
]);

// ---- language ----

export function systemLanguage() {
  const lang = typeof navigator === 'undefined' ? '' : navigator.language;
  return lang || 'en-US';
}

export function uiLanguage() {
  const stored = readPref('language');
  if (stored !== null && LANGUAGES.some((l) => l.ready && l.tag === stored)) return stored;
  const sys = systemLanguage().toLowerCase();
  const match = LANGUAGES.find((l) => l.ready && sys.startsWith(l.tag.toLowerCase()));
  return match ? match.tag : 'en';
}

export function setLanguage(tag) {
  writePref('language', tag);
}

function validLocale(tag) {
  try {
    return Intl.getCanonicalLocales(tag).length > 0;
  } catch {
    return false;
  }
}

// The locale of every number and date shown. A stored tag that is not a
// locale at all (hand-edited storage) must not break formatting.
export function formatLocale() {
  const sys = systemLanguage();
  const stored = readPref('language');
  if (stored && !sys.toLowerCase().startsWith(stored.toLowerCase()) && validLocale(stored)) {
    return stored;
  }
  return validLocale(sys) ? sys : 'en-US';
}

export function textDirection() {
  const tag = uiLanguage();
  return LANGUAGES.find((l) => l.tag === tag)?.rtl ? 'rtl' : 'ltr';
}

// ---- appearance ----

export function readTheme() {
  return readPref('theme2') === 'light' ? 'light' : 'dark';
}

export function readAccent() {
  const id = readPref('accent');
  return ACCENTS.find((a) => a.id === id) ?? ACCENTS[0];
}

export function readDense() {
  return readPref('dense') === 'on';
}

export function setTheme(theme) {
  writePref('theme2', theme);
  applyAppearance();
}

export function setAccent(id) {
  writePref('accent', id);
  applyAppearance();
}

export function setDense(on) {
  writePref('dense', on ? 'on' : 'off');
  applyAppearance();
}

export function hexToRgba(hex, alpha) {
  const h = String(hex).replace(/^#/, '');
  const channel = (i) => parseInt(h.slice(i, i + 2), 16);
  return `rgba(${channel(0)}, ${channel(2)}, ${channel(4)}, ${alpha})`;
}

export function applyAppearance() {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  removePref('theme');
  root.setAttribute('data-theme', readTheme());
  root.setAttribute('lang', uiLanguage());
  root.setAttribute('dir', textDirection());
  const accent = readAccent().value;
  root.style.setProperty('--accent', accent);
  root.style.setProperty('--accent-soft', hexToRgba(accent, 0.14));
  root.setAttribute('data-dense', readDense() ? 'on' : 'off');
}
