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

// Each mark colour with its fill and its text shades (see accentShades), worked out ahead:
// at start-up the search for them would hold the first frame back.
export const ACCENTS = Object.freeze([
  { id: 'blue', label: 'Blue', value: '#0a84ff', fill: '#0073e8', inkLight: '#005fbf', inkDark: '#68b3ff' },
  { id: 'purple', label: 'Purple', value: '#bf5af2', fill: '#b137ef', inkLight: '#9711da', inkDark: '#d797f7' },
  { id: 'pink', label: 'Pink', value: '#ff2d78', fill: '#ea0053', inkLight: '#be0044', inkDark: '#ff86b1' },
  { id: 'red', label: 'Red', value: '#ff3b30', fill: '#ed0d00', inkLight: '#c10a00', inkDark: '#ff8d87' },
  { id: 'orange', label: 'Orange', value: '#ff9f0a', fill: '#a86600', inkLight: '#915800', inkDark: '#ffa61c' },
  { id: 'yellow', label: 'Yellow', value: '#ffd60a', fill: '#8c7500', inkLight: '#7d6800', inkDark: '#ffd60a' },
  { id: 'green', label: 'Green', value: '#30d158', fill: '#1e8738', inkLight: '#1a7430', inkDark: '#38d35f' },
  { id: 'graphite', label: 'Graphite', value: '#8e8e93', fill: '#76767b', inkLight: '#636367', inkDark: '#b3b3b6' },
].map((accent) => Object.freeze(accent)));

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

// ---- readable shades of a colour ----

const channels = (hex) => {
  const h = String(hex).replace(/^#/, '');
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16));
};
const toHex = (rgb) => `#${rgb.map((c) => Math.round(c).toString(16).padStart(2, '0')).join('')}`;

function luminance(hex) {
  const [r, g, b] = channels(hex).map((c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The accessibility guidelines' contrast of two opaque colours, 1 to 21.
export function contrast(a, b) {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// `hex` at `alpha` over the opaque `under`.
export const blend = (hex, alpha, under) => toHex(channels(hex).map((c, i) => c * alpha + channels(under)[i] * (1 - alpha)));

function toHsl(hex) {
  const [r, g, b] = channels(hex).map((c) => c / 255);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return [h / 6, s, l];
}

function fromHsl([h, s, l]) {
  const f = (n) => {
    const k = (n + h * 12) % 12;
    return l - s * Math.min(l, 1 - l) * Math.max(-1, Math.min(k - 3, 9 - k, 1));
  };
  return toHex([f(0), f(8), f(4)].map((c) => c * 255));
}

// The shade of `hex` (same hue and saturation) nearest to it whose contrast
// with every one of `backgrounds` is at least `ratio`: the colour itself when
// it already is, else lighter or darker, whichever is nearer.
export function readableShade(hex, backgrounds, ratio = 4.5) {
  const fits = (c) => backgrounds.every((b) => contrast(c, b) >= ratio);
  if (fits(hex)) return hex;
  const [h, s, l] = toHsl(hex);
  for (let step = 1; step <= 200; step++) {
    for (const l2 of [l - step / 200, l + step / 200]) {
      if (l2 < 0 || l2 > 1) continue;
      const c = fromHsl([h, s, l2]);
      if (fits(c)) return c;
    }
  }
  return contrast('#000000', backgrounds[0]) > contrast('#ffffff', backgrounds[0]) ? '#000000' : '#ffffff';
}

// What text in the accent colour stands on in each appearance: the window,
// the page, the sidebar and the cards, and the accent's own tint over them.
const LIGHT_GROUNDS = ['#ffffff', '#f5f5f7', '#ededf0'];
const DARK_GROUNDS = ['#1c1c1e', '#161618', '#262629', '#2c2c2e', '#3a3a3c'];

// The accent's three looks: the mark itself (`--accent`), the fill that
// carries white text (`--accent-fill`), and text in the accent's hue on the
// light and the dark grounds (`--accent-ink-light`, `--accent-ink-dark`; the
// style sheet picks one as `--accent-text`).
export function accentShades(accent) {
  const tinted = (grounds) => [...grounds, ...grounds.map((g) => blend(accent, 0.14, g))];
  return {
    fill: readableShade(accent, ['#ffffff']),
    inkLight: readableShade(accent, tinted(LIGHT_GROUNDS)),
    inkDark: readableShade(accent, tinted(DARK_GROUNDS)),
  };
}

export function applyAppearance() {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  removePref('theme');
  root.setAttribute('data-theme', readTheme());
  root.setAttribute('lang', uiLanguage());
  root.setAttribute('dir', textDirection());
  const accent = readAccent();
  root.style.setProperty('--accent', accent.value);
  root.style.setProperty('--accent-soft', hexToRgba(accent.value, 0.14));
  root.style.setProperty('--accent-fill', accent.fill);
  root.style.setProperty('--accent-ink-light', accent.inkLight);
  root.style.setProperty('--accent-ink-dark', accent.inkDark);
  root.setAttribute('data-dense', readDense() ? 'on' : 'off');
}
