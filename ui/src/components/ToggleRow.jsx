// A list row that is itself a tick box: a press anywhere on it, Space or Enter toggles it,
// unless it is `locked`. Everything else (test id, style, data attributes, aria-disabled)
// passes through to the row.
export const isPressKey = (e) => e.key === ' ' || e.key === 'Enter';

// Space and Enter work a drawn tick box like a real one.
export const pressKeys = (act) => (e) => {
  if (isPressKey(e)) {
    e.preventDefault();
    act(e);
  }
};

export default function ToggleRow({ checked, label, locked = false, onToggle, children, ...rest }) {
  return (
    <div
      role="checkbox"
      aria-checked={checked}
      aria-label={label}
      tabIndex={0}
      onClick={(e) => {
        if (!locked) onToggle(e);
      }}
      onKeyDown={locked ? undefined : pressKeys(onToggle)}
      {...rest}
    >
      {children}
    </div>
  );
}
