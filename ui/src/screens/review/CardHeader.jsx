// The head of a review card: the tier's dot, the group's title and its note.
import { row, type } from '../../styles.js';
import { dot, ellipsis } from '../common.js';

export default function CardHeader({ color, halo, title, note }) {
  return (
    <div style={{ ...row(12), padding: '13px 16px', background: 'var(--bg-card-2)', borderBottom: '1px solid var(--sep)' }}>
      <span style={dot(10, color, halo)} />
      <span style={{ fontSize: 15, fontWeight: 600, flex: 1, ...ellipsis }}>{title}</span>
      <span style={{ ...type.label, flexShrink: 0 }}>{note}</span>
    </div>
  );
}

// A focused card (the one the review was opened for) stands out.
export const highlight = {
  border: '1px solid var(--accent)',
  boxShadow: '0 0 0 3px var(--accent-soft)',
};
