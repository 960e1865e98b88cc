// The four delays for emptying the Trash automatically (0 = never).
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
            style={{
              flex: 1,
              padding: '9px 0',
              borderRadius: 9,
              fontSize: 13,
              fontWeight: 600,
              cursor: 'pointer',
              background: on ? 'var(--accent-fill)' : 'transparent',
              color: on ? '#fff' : 'var(--text-1)',
              border: on ? '1px solid var(--accent)' : '1px solid var(--sep-strong)',
            }}
          >
            {choice.label}
          </button>
        );
      })}
    </div>
  );
}
