// The title strip's language button and its drop-down list of languages.
import { useEffect, useRef, useState } from 'react';
import Icon from '../components/Icon.jsx';
import { LANGUAGES, applyAppearance, setLanguage, uiLanguage } from '../appearance.js';
import { mailer, mailtoUrl } from '../mail.js';

export const squareButton = {
  width: 30,
  height: 30,
  borderRadius: 8,
  border: 'none',
  background: 'transparent',
  color: 'var(--text-2)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  cursor: 'pointer',
};

export default function LanguageMenu() {
  const [open, setOpen] = useState(false);
  const [current, setCurrent] = useState(uiLanguage);
  const buttonRef = useRef(null);
  const listRef = useRef(null);

  useEffect(() => {
    if (!open) return undefined;
    const onPress = (e) => {
      if (buttonRef.current?.contains(e.target) || listRef.current?.contains(e.target)) return;
      setOpen(false);
    };
    const onKey = (e) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const pick = (lang) => {
    if (lang.ready) {
      setLanguage(lang.tag);
      setCurrent(lang.tag);
      applyAppearance();
    } else {
      mailer.open(mailtoUrl(`Quvel in ${lang.name}`, `I'd use Quvel in ${lang.name}.`));
    }
    setOpen(false);
  };

  return (
    <div style={{ position: 'relative' }}>
      <button
        ref={buttonRef}
        type="button"
        title="Language"
        aria-label="Language"
        aria-expanded={open}
        style={squareButton}
        onClick={() => setOpen((o) => !o)}
      >
        <Icon name="globe" />
      </button>
      {open ? (
        <div
          ref={listRef}
          role="menu"
          style={{
            position: 'absolute',
            top: 36,
            insetInlineEnd: 0,
            width: 210,
            zIndex: 50,
            background: 'var(--bg-window)',
            border: '1px solid var(--sep)',
            borderRadius: 10,
            boxShadow: 'var(--shadow)',
            padding: 5,
          }}
        >
          {LANGUAGES.map((lang) => {
            const isCurrent = lang.ready && lang.tag === current;
            return (
              <button
                key={lang.tag}
                type="button"
                role="menuitem"
                onClick={() => pick(lang)}
                style={{
                  width: '100%',
                  display: 'flex',
                  alignItems: 'center',
                  gap: 8,
                  padding: '7px 9px',
                  border: 'none',
                  borderRadius: 7,
                  cursor: 'pointer',
                  textAlign: 'start',
                  fontSize: 13,
                  background: isCurrent ? 'var(--accent-soft)' : 'transparent',
                  fontWeight: isCurrent ? 700 : 400,
                  opacity: lang.ready ? 1 : 0.55,
                }}
              >
                <span style={{ width: 14, display: 'flex' }}>{isCurrent ? <Icon name="smallcheck" size={14} /> : null}</span>
                <span lang={lang.tag} dir={lang.rtl ? 'rtl' : 'ltr'} style={{ flex: 1 }}>
                  {lang.endonym}
                </span>
                {lang.ready ? null : (
                  <span style={{ fontSize: 9.5, fontWeight: 700, letterSpacing: '0.06em', color: 'var(--text-3)' }}>SOON</span>
                )}
              </button>
            );
          })}
        </div>
      ) : null}
    </div>
  );
}
