// The places to start from (the home folder, the disks), when there are more
// than one.
import { choiceButton } from '../../styles.js';

export default function Places({ roots, root, onChoose }) {
  if (roots.length <= 1) return null;
  return (
    <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8, marginTop: 20 }}>
      {roots.map((r, i) => {
        const on = r.path === root;
        return (
          <button
            key={`${i}:${r.path}`}
            type="button"
            onClick={() => onChoose(r.path)}
            style={{ ...choiceButton(on), padding: '7px 14px', borderRadius: 9, fontSize: 13 }}
          >
            {r.name}
          </button>
        );
      })}
    </div>
  );
}

