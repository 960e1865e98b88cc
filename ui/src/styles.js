// Shared inline style records; screens spread them into their own.

// Text in a tier's colour: the mark colours are too light on light grounds
// (and the fills too dark for white), so text takes each one's text shade.
const INKS = {
  'var(--green)': 'var(--green-text)',
  'var(--amber)': 'var(--amber-text)',
  'var(--red)': 'var(--red-text)',
  'var(--accent)': 'var(--accent-text)',
};
export const inkOf = (color) => INKS[color] ?? color;

// The fill that carries white text in a mark colour's hue.
const FILLS = {
  'var(--green)': 'var(--green-fill)',
  'var(--amber)': 'var(--amber-fill)',
  'var(--red)': 'var(--red-fill)',
  'var(--accent)': 'var(--accent-fill)',
};
export const fillOf = (color) => FILLS[color] ?? color;

// The type scale of small text: a caption under a figure or a heading, the note
// under a row's name, a label beside a control or a figure, a detail (a setting's
// description, a figure in a row's cell) and secondary body text.
export const type = Object.freeze({
  caption: Object.freeze({ fontSize: 11.5, color: 'var(--text-3)' }),
  note: Object.freeze({ fontSize: 12, color: 'var(--text-3)' }),
  label: Object.freeze({ fontSize: 12.5, color: 'var(--text-3)' }),
  detail: Object.freeze({ fontSize: 12.5, color: 'var(--text-2)' }),
  secondary: Object.freeze({ fontSize: 13, color: 'var(--text-2)' }),
});

// Text for the screen reader alone: kept in the page's outline, drawn nowhere.
export const visuallyHidden = Object.freeze({
  position: 'absolute',
  width: 1,
  height: 1,
  overflow: 'hidden',
  clip: 'rect(0 0 0 0)',
  whiteSpace: 'nowrap',
});

// A part that takes the room its row leaves, and may shrink below its content's width.
export const grow = Object.freeze({ flex: 1, minWidth: 0 });

export const primaryButton = {
  padding: '13px 30px',
  borderRadius: 11,
  border: 'none',
  background: 'var(--accent-fill)',
  color: '#fff',
  fontSize: 15,
  fontWeight: 600,
  cursor: 'pointer',
  boxShadow: '0 8px 22px -6px var(--accent-soft)',
};

export const secondaryButton = {
  padding: '12px 26px',
  borderRadius: 11,
  border: '1px solid var(--sep-strong)',
  background: 'transparent',
  color: 'var(--text-1)',
  fontSize: 14.5,
  fontWeight: 600,
  cursor: 'pointer',
};

export const linkButton = {
  background: 'none',
  border: 'none',
  color: 'var(--accent-text)',
  fontSize: 13,
  fontWeight: 500,
  cursor: 'pointer',
};

export const card = {
  background: 'var(--bg-card)',
  border: '1px solid var(--sep)',
  borderRadius: 14,
  boxShadow: '0 1px 2px rgba(0, 0, 0, 0.04)',
};

export const screenTitle = {
  fontSize: 28,
  fontWeight: 700,
  letterSpacing: '-0.02em',
};

export const screenSubtitle = {
  fontSize: 14.5,
  color: 'var(--text-2)',
  marginTop: 6,
  lineHeight: 1.45,
};

export const monoFont = {
  fontFamily: "'SF Mono', ui-monospace, Menlo, monospace",
};

// The colours of a filled button, greyed out while it can do nothing. Its
// white text sits on the shade of `color` that carries it.
export const filled = (on, color = 'var(--accent)') => ({
  border: 'none',
  background: on ? fillOf(color) : 'var(--track)',
  color: on ? '#fff' : 'var(--text-3)',
  cursor: on ? 'pointer' : 'default',
});

// A control that can do nothing now: faded (to `faded`), without the pointer.
export const disabledLook = (off, faded = 0.5) => ({ opacity: off ? faded : 1, cursor: off ? 'default' : 'pointer' });

// Parts side by side on one centre line, `gap` apart.
export const row = (gap) => ({ display: 'flex', alignItems: 'center', gap });

// One line of a list or card: a row with its `padding`, under a separator unless it is the
// first.
export const listRow = (first, padding, gap = 12) => ({
  ...row(gap),
  padding,
  borderTop: first ? 'none' : '1px solid var(--sep)',
});

// What a box holds, in its middle (an icon in its tile, an arrow in its button).
export const centred = { display: 'flex', alignItems: 'center', justifyContent: 'center' };

// A short paragraph on a tint of `tone` (green, amber, red, accent) under a list or a title.
export const tintedNote = (tone) => ({
  padding: '12px 16px',
  borderRadius: 12,
  background: `var(--${tone}-soft)`,
  fontSize: 13,
  lineHeight: 1.5,
});

// A rounded label with a dot before its text ("Scan complete · just now", "Up to date");
// the caller gives its padding, size and colours.
export const pill = { display: 'inline-flex', alignItems: 'center', gap: 7, borderRadius: 20, fontWeight: 600 };

// The small button of rows, toolbars and cards: outlined.
export const smallButton = {
  padding: '6px 13px',
  borderRadius: 8,
  border: '1px solid var(--sep-strong)',
  background: 'transparent',
  color: 'var(--text-1)',
  fontSize: 12.5,
  fontWeight: 600,
  cursor: 'pointer',
};

// The same filled with the accent colour, greyed out while `off`.
export const smallFilledButton = (off = false) => ({ ...smallButton, padding: '7px 14px', ...filled(!off) });

// A text button without the accent colour ("Back", "Continue with limited scan").
export const quietButton = { ...linkButton, color: 'var(--text-2)', padding: '4px 6px' };

// A small text button in the accent colour, inline with its text.
export const smallLinkButton = { ...linkButton, padding: 0, fontSize: 12.5, fontWeight: 600 };

// One of a row of choices (a sort order, a place): filled while chosen.
export const choiceButton = (on) => ({
  ...smallButton,
  padding: '6px 12px',
  border: on ? '1px solid var(--accent)' : '1px solid var(--sep)',
  background: on ? 'var(--accent-fill)' : 'var(--bg-card)',
  color: on ? '#fff' : 'var(--text-1)',
});

// One of a row of choices that fills with the accent while chosen (a tab, a delay); the
// caller gives its size.
export const segment = (on) => ({
  fontSize: 13,
  fontWeight: 600,
  cursor: 'pointer',
  background: on ? 'var(--accent-fill)' : 'transparent',
  color: on ? '#fff' : 'var(--text-1)',
  border: on ? '1px solid var(--accent)' : '1px solid var(--sep-strong)',
});

// The button of a list's toolbar or foot; the caller gives its colours.
export const toolButton = {
  padding: '8px 14px',
  borderRadius: 9,
  fontSize: 13,
  fontWeight: 600,
  cursor: 'pointer',
};

// The small upper-case label over a section, a list or a column; `large`
// heads a whole section, `spaced` is set wider.
export const sectionLabel = {
  fontSize: 11,
  fontWeight: 600,
  letterSpacing: '0.04em',
  textTransform: 'uppercase',
  color: 'var(--text-3)',
};
export const sectionLabelLarge = { ...sectionLabel, fontSize: 12 };
export const sectionLabelSpaced = { ...sectionLabel, letterSpacing: '0.06em' };

// Text in the text shade of `tone` (green, amber, red, accent) on its tint.
export const toned = (tone) => ({ color: `var(--${tone}-text)`, background: `var(--${tone}-soft)` });

// A short tinted label beside a name ("Not used in 6m+", "macOS, locked");
// `tone` is green, amber or red.
export const chip = (tone) => ({
  fontSize: 11,
  fontWeight: 600,
  padding: '2px 7px',
  borderRadius: 6,
  ...toned(tone),
  flexShrink: 0,
  whiteSpace: 'nowrap',
});

// A chip on a ground that is itself tinted (a selected card): its tint laid on
// the card's own colour, so its text shade holds whatever accent tints the card.
export const chipOnTint = (tone) => ({
  ...chip(tone),
  background: `linear-gradient(var(--${tone}-soft), var(--${tone}-soft)), var(--bg-card)`,
});

// A rounded figure on the track colour beside a heading ("8 cores").
export const badge = {
  fontSize: 11,
  fontWeight: 600,
  padding: '2px 8px',
  borderRadius: 10,
  background: 'var(--track)',
};

// The bar that stays at the foot of a scrolling list.
export const stickyFooter = {
  position: 'sticky',
  bottom: 0,
  padding: '14px 44px',
  background: 'var(--bg-page)',
  borderTop: '1px solid var(--sep)',
  display: 'flex',
  alignItems: 'center',
  gap: 16,
};

// A box that floats over the page (a tooltip, a help text).
export const popover = {
  background: 'var(--bg-window)',
  border: '1px solid var(--sep-strong)',
  borderRadius: 12,
  boxShadow: '0 12px 32px -8px rgba(0, 0, 0, 0.35)',
};

