// The Documents screen's five tabs.
import { card, segment } from '../../styles.js';
import { DOCUMENT_TABS } from './model.js';

export default function TabBar({ tab, onChoose }) {
  return (
    <div role="tablist" style={{ ...card, display: 'flex', flexWrap: 'wrap', gap: 4, padding: 4, marginTop: 22 }}>
      {DOCUMENT_TABS.map((t) => {
        const on = t.id === tab;
        return (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={on}
            onClick={() => onChoose(t.id)}
            style={{
              ...segment(on),
              flex: '1 1 0',
              minWidth: 120,
              padding: '8px 12px',
              borderRadius: 10,
              border: 'none',
              color: on ? '#fff' : 'var(--text-2)',
            }}
          >
            {t.label}
          </button>
        );
      })}
    </div>
  );
}
