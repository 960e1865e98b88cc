// A screenshot's tick, and the toolbar's: "some" while part of the list is
// ticked. Pressable where `onClick` is given.
import Tick from '../../components/Tick.jsx';
import { pressKeys } from '../../components/ToggleRow.jsx';

export default function ShotTick({ state, onClick, size = 20, label }) {
  const pressable = typeof onClick === 'function';
  const press = pressable
    ? {
        role: 'checkbox',
        'aria-checked': state === 'some' ? 'mixed' : state === 'on',
        'aria-label': label,
        'aria-hidden': undefined,
        tabIndex: 0,
        onClick,
        onKeyDown: pressKeys(onClick),
      }
    : {};
  return (
    <Tick
      state={state}
      size={size}
      radius={size / 3.2}
      check={size * 0.6}
      stroke={3}
      style={{ cursor: pressable ? 'pointer' : undefined }}
      {...press}
    />
  );
}
