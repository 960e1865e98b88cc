// The settings screen's switches: green while on, the knob sliding across.
export function Switch({ on, onClick, label, width, height, knob, duration }) {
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

export default function ToggleSwitch({ on, onClick, label }) {
  return <Switch on={on} onClick={onClick} label={label} width={44} height={26} knob={20} duration={0.2} />;
}

