// The "?" beside a screen's title and the short explanation it opens under
// the title. Its parent is the title's row, positioned so the box can hang
// below it. `size` follows the title: "small" beside 28-point titles,
// "large" beside larger ones. `style` adds to the box's own. Unless
// `labelled` is false the button is named by its title, not by its "?".
import { useState } from 'react';
import { linkButton, popover } from '../styles.js';

const SIZES = { small: { box: 20, font: 11.5 }, large: { box: 22, font: 12 } };

export default function HelpPopover({ size = 'small', labelled = true, style, children }) {
  const [open, setOpen] = useState(false);
  const { box, font } = SIZES[size];
  return (
    <>
      <button
        type="button"
        title="What is this?"
        aria-label={labelled ? 'What is this?' : undefined}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        style={{
          width: box,
          height: box,
          borderRadius: '50%',
          border: '1px solid var(--sep-strong)',
          background: 'transparent',
          color: 'var(--text-2)',
          fontSize: font,
          fontWeight: 700,
          cursor: 'pointer',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          padding: 0,
          flexShrink: 0,
        }}
      >
        ?
      </button>
      {open ? (
        <div
          role="dialog"
          aria-label="What is this?"
          style={{
            ...popover,
            position: 'absolute',
            top: '100%',
            insetInlineStart: 0,
            marginTop: 8,
            width: 320,
            zIndex: 5,
            padding: '14px 16px',
            fontSize: 12.5,
            lineHeight: 1.5,
            color: 'var(--text-2)',
            ...style,
          }}
        >
          <p>{children}</p>
          <button type="button" onClick={() => setOpen(false)} style={{ ...linkButton, padding: 0, marginTop: 8 }}>
            Got it
          </button>
        </div>
      ) : null}
    </>
  );
}
