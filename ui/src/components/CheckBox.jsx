// The drawn selection box; the caller makes it (or its row) pressable.
import Icon from './Icon.jsx';

export default function CheckBox({ checked, size = 22, radius = 6 }) {
  return (
    <span
      aria-hidden="true"
      data-checked={checked ? 'true' : 'false'}
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        flexShrink: 0,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: checked ? 'var(--accent)' : 'transparent',
        border: checked ? '1.8px solid var(--accent)' : '1.8px solid var(--sep-strong)',
        color: '#fff',
      }}
    >
      {checked ? <Icon name="smallcheck" size={Math.round(size * 0.8)} color="#fff" stroke={2.4} /> : null}
    </span>
  );
}
