// The four delays for emptying the Trash automatically (0 = never).
import { segment } from '../styles.js';

export const AUTO_EMPTY_CHOICES = Object.freeze([
  { value: 0, label: 'Never' },
  { value: 7, label: '7 days' },
  { value: 14, label: '14 days' },
  { value: 30, label: '30 days' },
]);

export default function AutoEmptyPicker({ value, onChange }) {
  return (
    <div style={{ display: 'flex', gap: 8 }} role="group" aria-label="Auto-empty Trash">
      {AUTO_EMPTY_CHOICES.map((choice) => {
        const on = choice.value === value;
        return (
          <button
            key={choice.value}
            type="button"
            aria-pressed={on}
            onClick={() => onChange(choice.value)}
            style={{ ...segment(on), flex: 1, padding: '9px 0', borderRadius: 9 }}
          >
            {choice.label}
          </button>
        );
      })}
    </div>
  );
}
