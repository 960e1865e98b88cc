// The two cleaning methods as a choice of cards, each with its round tick.
import Choices from '../../components/Choices.jsx';
import Tick from '../../components/Tick.jsx';
import { chipOnTint, grow, row, type } from '../../styles.js';
import { CLEAN_METHODS } from './model.js';

const look = (on) => ({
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
});

const draw = (m, on) => (
  <>
    <Tick state={on ? 'on' : 'off'} size={18} radius="50%" edge={1.5} framed dot={7} style={{ marginTop: 1 }} />
    <span style={grow}>
      <span style={row(8)}>
        <span style={{ fontSize: 14, fontWeight: 600 }}>{m.title}</span>
        {m.badge ? <span style={chipOnTint('green')}>{m.badge}</span> : null}
      </span>
      <span style={{ display: 'block', ...type.detail, marginTop: 4, lineHeight: 1.45 }}>{m.desc}</span>
    </span>
  </>
);

export default function CleanMethodPicker({ value, onChange }) {
  return (
    <Choices
      role="radiogroup"
      name="Cleaning method"
      choices={CLEAN_METHODS}
      chosen={value}
      onChoose={onChange}
      style={{ display: 'flex', flexDirection: 'column', gap: 10 }}
      look={look}
      draw={draw}
    />
  );
}
