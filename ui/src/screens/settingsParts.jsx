// The building blocks of the settings screen: section headings, rows,
// switches, the cleaning-method cards, the language buttons and the
// appearance choices.
import { useState } from 'react';
import Icon from '../components/Icon.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import {
  ACCENTS,
  LANGUAGES,
  applyAppearance,
  readAccent,
  readDense,
  readTheme,
  setAccent,
  setDense,
  setLanguage,
  setTheme,
  systemLanguage,
  uiLanguage,
} from '../appearance.js';
import { mailer, mailtoUrl } from '../mail.js';
import { chip } from '../styles.js';

export function SectionHeader({ label, value }) {
  return (
    <div style={{ display: 'flex', alignItems: 'baseline', gap: 12, marginBottom: 12 }}>
      <SectionLabel as="h2" look="large" style={{ flex: 1 }}>
        {label}
      </SectionLabel>
      {value ? (
        <span data-testid="section-value" style={{ fontSize: 12.5, color: 'var(--text-3)', fontVariantNumeric: 'tabular-nums' }}>
          {value}
        </span>
      ) : null}
    </div>
  );
}

export function SettingRow({ title, desc, action }) {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 16, padding: '13px 0', borderTop: '1px solid var(--sep)' }}>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 14.5, fontWeight: 500 }}>{title}</div>
        {desc ? <div style={{ fontSize: 12.5, color: 'var(--text-2)', marginTop: 3, lineHeight: 1.45 }}>{desc}</div> : null}
      </div>
      {action ? <div style={{ flexShrink: 0 }}>{action}</div> : null}
    </div>
  );
}

function Switch({ on, onClick, label, width, height, knob, duration }) {
  const gap = (height - knob) / 2;
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      onClick={onClick}
      style={{
        position: 'relative',
        width,
        height,
        borderRadius: height / 2,
        border: 'none',
        padding: 0,
        cursor: 'pointer',
        flexShrink: 0,
        background: on ? 'var(--green)' : 'var(--track)',
        transition: `background ${duration}s`,
      }}
    >
      <span
        style={{
          position: 'absolute',
          top: gap,
          left: on ? width - knob - gap : gap,
          width: knob,
          height: knob,
          borderRadius: '50%',
          background: '#fff',
          boxShadow: '0 1px 3px rgba(0, 0, 0, 0.25)',
          transition: `left ${duration}s`,
        }}
      />
    </button>
  );
}

export function ToggleSwitch({ on, onClick, label }) {
  return <Switch on={on} onClick={onClick} label={label} width={44} height={26} knob={20} duration={0.2} />;
}

export const CLEAN_METHODS = Object.freeze([
  {
    value: 'immediate',
    title: 'Free space immediately',
    badge: 'Recommended',
    desc: 'Caches and logs are deleted outright, so space is freed right away. They rebuild on their own. Your own files are never included, and always go to the Trash.',
  },
  {
    value: 'trash',
    title: 'Move junk to Trash',
    badge: null,
    desc: 'Caches and logs go to the Trash too, so nothing is freed until you empty it. Slower, but every removal stays reversible.',
  },
]);

export function CleanMethodPicker({ value, onChange }) {
  return (
    <div role="radiogroup" aria-label="Cleaning method" style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
      {CLEAN_METHODS.map((m) => {
        const on = m.value === value;
        return (
          <button
            key={m.value}
            type="button"
            role="radio"
            aria-checked={on}
            onClick={() => onChange(m.value)}
            style={{
              width: '100%',
              display: 'flex',
              gap: 12,
              alignItems: 'flex-start',
              textAlign: 'start',
              padding: '13px 14px',
              borderRadius: 11,
              cursor: 'pointer',
              border: on ? '1.5px solid var(--accent)' : '1.5px solid var(--sep)',
              background: on ? 'var(--accent-soft)' : 'transparent',
            }}
          >
            <span
              aria-hidden="true"
              style={{
                width: 18,
                height: 18,
                marginTop: 1,
                borderRadius: '50%',
                flexShrink: 0,
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                background: on ? 'var(--accent)' : 'transparent',
                border: on ? '1.5px solid var(--accent)' : '1.5px solid var(--sep-strong)',
              }}
            >
              {on ? <span style={{ width: 7, height: 7, borderRadius: '50%', background: '#fff' }} /> : null}
            </span>
            <span style={{ flex: 1, minWidth: 0 }}>
              <span style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
                <span style={{ fontSize: 14, fontWeight: 600 }}>{m.title}</span>
                {m.badge ? <span style={chip('green')}>{m.badge}</span> : null}
              </span>
              <span style={{ display: 'block', fontSize: 12.5, color: 'var(--text-2)', marginTop: 4, lineHeight: 1.45 }}>{m.desc}</span>
            </span>
          </button>
        );
      })}
    </div>
  );
}

// A request for a language that is not ready yet.
export function languageRequestUrl(name) {
  return mailtoUrl(
    `Quvel in ${name}`,
    `I'd use Quvel in ${name}.\n\n(Sent from Settings → Language. My Mac is set to ${systemLanguage()}.)`,
  );
}

export function LanguagePicker() {
  const [current, setCurrent] = useState(uiLanguage);
  const [asked, setAsked] = useState(null);
  const pick = (lang) => {
    if (lang.ready) {
      setLanguage(lang.tag);
      setCurrent(lang.tag);
      applyAppearance();
      return;
    }
    setAsked(lang.name);
    mailer.open(languageRequestUrl(lang.name));
  };
  return (
    <div>
      <p style={{ fontSize: 13, color: 'var(--text-2)', lineHeight: 1.5 }}>
        Quvel follows your Mac's language when it speaks it. Sizes, dates and times already follow your region either way.
      </p>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8, marginTop: 12 }}>
        {LANGUAGES.map((lang) => {
          const on = lang.ready && lang.tag === current;
          return (
            <button
              key={lang.tag}
              type="button"
              aria-pressed={on}
              title={lang.ready ? lang.name : `${lang.name} is not ready yet. Tell us you want it.`}
              onClick={() => pick(lang)}
              style={{
                display: 'flex',
                alignItems: 'center',
                gap: 6,
                padding: '7px 12px',
                borderRadius: 9,
                fontSize: 13,
                fontWeight: 500,
                cursor: 'pointer',
                color: lang.ready ? 'var(--text-1)' : 'var(--text-3)',
                border: on ? '1px solid var(--accent)' : '1px solid var(--sep-strong)',
                background: on ? 'var(--accent-soft)' : 'transparent',
              }}
            >
              {on ? <Icon name="smallcheck" size={14} color="var(--accent)" stroke={2.2} /> : null}
              <span lang={lang.tag} dir={lang.rtl ? 'rtl' : undefined}>
                {lang.endonym}
              </span>
              {lang.ready ? null : (
                <span style={{ fontSize: 9.5, fontWeight: 700, letterSpacing: '0.04em', color: 'var(--text-3)' }}>SOON</span>
              )}
            </button>
          );
        })}
      </div>
      {asked ? (
        <p role="status" style={{ fontSize: 12.5, color: 'var(--text-2)', marginTop: 10 }}>{`Thanks. ${asked} moves up the list.`}</p>
      ) : null}
    </div>
  );
}

const PREVIEW = {
  light: { background: '#ffffff', bar: '#e5e5ea', label: 'Light' },
  dark: { background: '#1c1c1e', bar: '#3a3a3c', label: 'Dark' },
};

export function ThemeTile({ theme, active, onPick }) {
  const p = PREVIEW[theme];
  const bar = (width, color) => <span style={{ display: 'block', height: 7, width, borderRadius: 4, background: color }} />;
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onPick}
      style={{ background: 'none', border: 'none', padding: 0, cursor: 'pointer', textAlign: 'center' }}
    >
      <span
        style={{
          display: 'flex',
          flexDirection: 'column',
          justifyContent: 'center',
          gap: 8,
          width: 116,
          height: 74,
          padding: '0 14px',
          borderRadius: 10,
          background: p.background,
          border: active ? '2px solid var(--accent)' : '1px solid var(--sep-strong)',
        }}
      >
        {bar('62%', 'var(--accent)')}
        {bar('88%', p.bar)}
        {bar('74%', p.bar)}
      </span>
      <span style={{ display: 'block', fontSize: 12.5, fontWeight: 500, marginTop: 7 }}>{p.label}</span>
    </button>
  );
}

function Block({ title, desc, value, children }) {
  return (
    <div style={{ padding: '14px 0', borderTop: '1px solid var(--sep)' }}>
      <div style={{ display: 'flex', alignItems: 'baseline', gap: 12 }}>
        <div style={{ fontSize: 14.5, fontWeight: 500, flex: 1 }}>{title}</div>
        {value ? <div style={{ fontSize: 12.5, color: 'var(--text-3)' }}>{value}</div> : null}
      </div>
      <div style={{ fontSize: 12.5, color: 'var(--text-2)', marginTop: 3, lineHeight: 1.45 }}>{desc}</div>
      <div style={{ marginTop: 12 }}>{children}</div>
    </div>
  );
}

export function AppearanceSettings() {
  const [theme, setThemeState] = useState(readTheme);
  const [accent, setAccentState] = useState(readAccent);
  const [dense, setDenseState] = useState(readDense);
  const pickTheme = (t) => {
    setTheme(t);
    setThemeState(t);
  };
  return (
    <div>
      <Block title="Theme" desc="Choose how Quvel looks. Matches the macOS Light and Dark themes.">
        <div style={{ display: 'flex', gap: 14 }}>
          <ThemeTile theme="light" active={theme === 'light'} onPick={() => pickTheme('light')} />
          <ThemeTile theme="dark" active={theme === 'dark'} onPick={() => pickTheme('dark')} />
        </div>
      </Block>
      <Block title="Accent color" desc="Tints buttons, highlights and the active sidebar item." value={accent.label}>
        <div style={{ display: 'flex', gap: 11, flexWrap: 'wrap' }}>
          {ACCENTS.map((a) => {
            const on = a.id === accent.id;
            return (
              <button
                key={a.id}
                type="button"
                title={a.label}
                aria-label={a.label}
                aria-pressed={on}
                onClick={() => {
                  setAccent(a.id);
                  setAccentState(a);
                }}
                style={{
                  width: 30,
                  height: 30,
                  borderRadius: '50%',
                  padding: 0,
                  cursor: 'pointer',
                  background: a.value,
                  border: on ? '3px solid var(--bg-card)' : '1px solid rgba(0, 0, 0, 0.12)',
                  outline: on ? `2px solid ${a.value}` : 'none',
                }}
              />
            );
          })}
        </div>
      </Block>
      <div style={{ display: 'flex', alignItems: 'center', gap: 16, padding: '14px 0 12px', borderTop: '1px solid var(--sep)' }}>
        <div style={{ flex: 1 }}>
          <div style={{ fontSize: 14.5, fontWeight: 500 }}>Dense data mode</div>
          <div style={{ fontSize: 12.5, color: 'var(--text-2)', marginTop: 3 }}>
            Show exact figures instead of rounded ones: sizes to three decimals.
          </div>
        </div>
        <Switch
          on={dense}
          label="Dense data mode"
          width={46}
          height={27}
          knob={21}
          duration={0.18}
          onClick={() => {
            setDense(!dense);
            setDenseState(!dense);
          }}
        />
      </div>
    </div>
  );
}
