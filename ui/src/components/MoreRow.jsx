// The last row of a capped list: what the rows past the cap hold, and
// "Show all". `style` adds to the row's own look.
import { linkButton } from '../styles.js';

export default function MoreRow({ text, onShow, style, ...rest }) {
  return (
    <div
      {...rest}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '11px 16px',
        borderTop: '1px solid var(--sep)',
        fontSize: 12.5,
        color: 'var(--text-3)',
        ...style,
      }}
    >
      <span style={{ flex: 1 }}>{text}</span>
      <button type="button" onClick={onShow} style={{ ...linkButton, fontSize: 12.5 }}>
        Show all
      </button>
    </div>
  );
}
