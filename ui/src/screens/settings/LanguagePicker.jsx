// The languages of the interface: the ready ones switch it, the others ask
// for it by mail.
import { useState } from 'react';
import Icon from '../../components/Icon.jsx';
import { LANGUAGES, applyAppearance, setLanguage, uiLanguage } from '../../appearance.js';
import { mailer } from '../../mail.js';
import { row, type } from '../../styles.js';
import { languageRequestUrl } from './model.js';

export default function LanguagePicker() {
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
      <p style={{ ...type.secondary, lineHeight: 1.5 }}>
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
                ...row(6),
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
        <p role="status" style={{ ...type.detail, marginTop: 10 }}>{`Thanks. ${asked} moves up the list.`}</p>
      ) : null}
    </div>
  );
}

