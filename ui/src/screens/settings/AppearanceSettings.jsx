// The page's own look: the theme, the accent colour and the dense figures.
import { useState } from 'react';
import { ACCENTS, readAccent, readDense, readTheme, setAccent, setDense, setTheme } from '../../appearance.js';
import { row, type } from '../../styles.js';
import { Switch } from './Switch.jsx';

const PREVIEW = {
  light: { background: '#ffffff', bar: '#e5e5ea', label: 'Light' },
  dark: { background: '#1c1c1e', bar: '#3a3a3c', label: 'Dark' },
};

function ThemeTile({ theme, active, onPick }) {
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
        {value ? <div style={type.label}>{value}</div> : null}
      </div>
      <div style={{ ...type.detail, marginTop: 3, lineHeight: 1.45 }}>{desc}</div>
      <div style={{ marginTop: 12 }}>{children}</div>
    </div>
  );
}

export default function AppearanceSettings() {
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
      <div style={{ ...row(16), padding: '14px 0 12px', borderTop: '1px solid var(--sep)' }}>
        <div style={{ flex: 1 }}>
          <div style={{ fontSize: 14.5, fontWeight: 500 }}>Dense data mode</div>
          <div style={{ ...type.detail, marginTop: 3 }}>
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
