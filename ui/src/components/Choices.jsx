// A set of choices of which one is chosen, as buttons: tabs, radio cards or a
// group of pressed buttons, by the set's `role`. Each choice has a `value`;
// `look(on, choice)` gives a button its style and `draw(choice, on)` its
// inside (the choice's label unless given).
const ROLES = Object.freeze({
  tablist: { role: 'tab', state: 'aria-selected' },
  radiogroup: { role: 'radio', state: 'aria-checked' },
  group: { role: undefined, state: 'aria-pressed' },
});

const label = (choice) => choice.label;

export default function Choices({ role, name, choices, chosen, onChoose, style, look, draw = label }) {
  const item = ROLES[role];
  return (
    <div role={role} aria-label={name} style={style}>
      {choices.map((choice) => {
        const on = choice.value === chosen;
        return (
          <button
            key={choice.value}
            type="button"
            role={item.role}
            {...{ [item.state]: on }}
            onClick={() => onChoose(choice.value)}
            style={look(on, choice)}
          >
            {draw(choice, on)}
          </button>
        );
      })}
    </div>
  );
}
