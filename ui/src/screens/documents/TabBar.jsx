// The Documents screen's five tabs.
import Choices from '../../components/Choices.jsx';
import { card, segment } from '../../styles.js';
import { DOCUMENT_TABS } from './model.js';

const look = (on) => ({
  ...segment(on),
  flex: '1 1 0',
  minWidth: 120,
  padding: '8px 12px',
  borderRadius: 10,
  border: 'none',
  color: on ? '#fff' : 'var(--text-2)',
});

export default function TabBar({ tab, onChoose }) {
  return (
    <Choices
      role="tablist"
      choices={DOCUMENT_TABS}
      chosen={tab}
      onChoose={onChoose}
      style={{ ...card, display: 'flex', flexWrap: 'wrap', gap: 4, padding: 4, marginTop: 22 }}
      look={look}
    />
  );
}
