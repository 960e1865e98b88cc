// The drawn tick of every list and choice: "on", "off", "some" (a dash: part
// of a list is ticked) or "locked" (a lock: it cannot be ticked). A rounded
// square, or a disc with `radius` "50%"; `dot` marks "on" with a dot of that
// size (one choice of several) instead of a check, and `framed` keeps the
// outline when filled. A drawing only: the caller makes it, or its row,
// pressable, and any other attribute passes through.
import Icon from './Icon.jsx';

const FILLS = { on: 'var(--accent)', some: 'var(--accent)', locked: 'var(--red-soft)', off: 'transparent' };

function outline(state, edge, framed) {
  if (state === 'off') return `${edge}px solid var(--sep-strong)`;
  return framed && state !== 'locked' ? `${edge}px solid var(--accent)` : 'none';
}

export default function Tick({
  state = 'off',
  size = 22,
  radius = 6,
  edge = 1.8,
  framed = false,
  check = Math.round(size * 0.8),
  stroke = 2.4,
  dot,
  style,
  ...rest
}) {
  return (
    <span
      aria-hidden="true"
      data-state={state}
      {...rest}
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        flexShrink: 0,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: FILLS[state],
        border: outline(state, edge, framed),
        color: state === 'locked' ? 'var(--red)' : '#fff',
        ...style,
      }}
    >
      {state === 'on' && dot ? <span style={{ width: dot, height: dot, borderRadius: '50%', background: '#fff' }} /> : null}
      {state === 'on' && !dot ? <Icon name="smallcheck" size={check} color="#fff" stroke={stroke} /> : null}
      {state === 'some' ? <span style={{ width: size * 0.5, height: 2, borderRadius: 1, background: '#fff' }} /> : null}
      {state === 'locked' ? <Icon name="lock" size={12} stroke={2} /> : null}
    </span>
  );
}

// A list's box: framed, ticked or not.
export const CheckBox = ({ checked, ...rest }) => <Tick state={checked ? 'on' : 'off'} framed {...rest} />;
