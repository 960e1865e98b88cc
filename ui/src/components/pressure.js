// The three memory-pressure levels as the monitor screens draw them. Any other
// or a missing level counts as normal.
export const PRESSURE_LEVELS = Object.freeze({
  normal: Object.freeze({ id: 'normal', dot: 'var(--green)', label: 'Normal', text: 'var(--green-text)' }),
  elevated: Object.freeze({ id: 'elevated', dot: 'var(--amber)', label: 'Elevated', text: 'var(--amber-text)' }),
  high: Object.freeze({ id: 'high', dot: 'var(--red)', label: 'High', text: 'var(--red-text)' }),
});

export function pressureLevel(pressure) {
  return Object.hasOwn(PRESSURE_LEVELS, pressure ?? '') ? PRESSURE_LEVELS[pressure] : PRESSURE_LEVELS.normal;
}
