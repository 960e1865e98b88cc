// One model folder: its tick, name, reason, place and size.
import ToggleRow from '../../components/ToggleRow.jsx';
import { CheckBox } from '../../components/Tick.jsx';
import { formatBytes, tildePath } from '../../format.js';
import { grow, listRow, type } from '../../styles.js';
import { shownPath } from '../../wirePath.js';
import { ellipsis } from '../common.js';

export default function ModelRow({ item, first, ticked, onToggle }) {
  return (
    <ToggleRow
      checked={ticked}
      label={item.name}
      onToggle={onToggle}
      data-testid="model-row"
      style={{ ...listRow(first, '14px 18px', 14), cursor: 'pointer' }}
    >
      <CheckBox checked={ticked} size={16} radius={4} />
      <div style={grow}>
        <div style={{ fontSize: 14, fontWeight: 600, ...ellipsis }}>{item.name}</div>
        <div style={{ ...type.note, lineHeight: 1.4, marginTop: 2 }}>{item.reason}</div>
        <div style={{ ...type.caption, marginTop: 2, ...ellipsis }}>{shownPath(tildePath(item.path))}</div>
      </div>
      <div style={{ fontSize: 14.5, fontWeight: 700, textAlign: 'end', minWidth: 78, flexShrink: 0 }}>
        {formatBytes(item.size)}
      </div>
    </ToggleRow>
  );
}
