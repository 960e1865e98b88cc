// The four delays for emptying the Trash automatically (0 = never).
import { segment } from '../styles.js';
import Choices from './Choices.jsx';

export const AUTO_EMPTY_CHOICES = Object.freeze([
  { value: 0, label: 'Never' },
  { value: 7, label: '7 days' },
  { value: 14, label: '14 days' },
  { value: 30, label: '30 days' },
]);

const look = (on) => ({ ...segment(on), flex: 1, padding: '9px 0', borderRadius: 9 });

export default function AutoEmptyPicker({ value, onChange }) {
  return (
    <Choices
      role="group"
      name="Auto-empty Trash"
      choices={AUTO_EMPTY_CHOICES}
      chosen={value}
      onChoose={onChange}
      style={{ display: 'flex', gap: 8 }}
      look={look}
    />
  );
}
