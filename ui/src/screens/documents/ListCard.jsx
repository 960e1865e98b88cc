// A tab's list: the column heads, then its rows (each a tick box with the
// file's name, note and place, kind, date and size), or why there are none.
import PathTooltip from '../../components/PathTooltip.jsx';
import { CheckBox } from '../../components/Tick.jsx';
import ToggleRow from '../../components/ToggleRow.jsx';
import { formatDay, tildePath } from '../../format.js';
import { card, grow, listRow, row, sectionLabel, type } from '../../styles.js';
import { shownPath } from '../../wirePath.js';
import { ellipsis, rowLabels } from '../common.js';
import { fileKind, sizeFigures } from './model.js';

const column = (width) => ({ width, flexShrink: 0 });
const cell = (width) => ({ ...column(width), ...type.detail });

// The date column says which date it shows: the duplicate report's files carry when they
// were last changed, the listings when they were last used.
const DATE_LABELS = Object.freeze({ large: 'Modified', dupes: 'Modified', downloads: 'Last Accessed', apps: 'Last Accessed' });

function HeaderRow({ tab }) {
  return (
    <div style={{ ...row(12), padding: '10px 16px', borderBottom: '1px solid var(--sep)' }}>
      <span style={column(18)} />
      <span style={{ ...sectionLabel, flex: 1 }}>Name</span>
      <span style={{ ...sectionLabel, ...column(110) }}>Kind</span>
      <span style={{ ...sectionLabel, ...column(110) }} data-testid="date-column">
        {DATE_LABELS[tab] ?? 'Last Accessed'}
      </span>
      <span style={{ ...sectionLabel, ...column(80), textAlign: 'end' }}>Size</span>
    </div>
  );
}

// Both figures of a sparse file, the room it takes on a line of its own under its length.
function SizeCell({ file }) {
  const { shown, onDisk } = sizeFigures(file);
  return (
    <span style={{ ...column(80), fontSize: 13, fontWeight: 600, textAlign: 'end' }} data-testid="document-size">
      {onDisk ? `${shown},` : shown}
      {onDisk ? <span style={{ display: 'block', ...type.caption, fontWeight: 400, marginTop: 2 }}>{` ${onDisk}`}</span> : null}
    </span>
  );
}

function FileRow({ file, label, first, ticked, onToggle }) {
  return (
    <ToggleRow
      checked={ticked}
      label={label}
      onToggle={onToggle}
      data-testid="document-row"
      style={{ ...listRow(first, '10px 16px'), background: ticked ? 'var(--accent-soft)' : 'transparent', cursor: 'pointer' }}
    >
      <CheckBox checked={ticked} size={18} radius={5} />
      <PathTooltip path={file.path}>
        <div style={grow}>
          <div style={{ fontSize: 13.5, fontWeight: 600, ...ellipsis }}>{file.name}</div>
          <div style={{ ...type.caption, marginTop: 2, ...ellipsis }}>
            {file.note ? `${file.note} · ` : ''}
            {shownPath(tildePath(file.path))}
          </div>
        </div>
      </PathTooltip>
      <span style={cell(110)}>{fileKind(file.name)}</span>
      <span style={cell(110)}>{formatDay(file.when)}</span>
      <SizeCell file={file} />
    </ToggleRow>
  );
}

export default function ListCard({ tab, rows, error = '', ticks, onToggle }) {
  const line = (text) => (
    <div style={{ padding: '28px 16px', textAlign: 'center', fontSize: 13.5, color: 'var(--text-3)' }}>{text}</div>
  );
  let body;
  if (error) body = <div role="alert">{line(error)}</div>;
  else if (rows === null) body = line('Scanning…');
  else if (rows.length === 0)
    body = line(tab === 'apps' ? 'Every app here runs natively on Apple Silicon. Nothing to flag.' : 'Nothing found in this view.');
  else {
    const labelOf = rowLabels(rows);
    body = rows.map((file, i) => (
      <FileRow
        key={`${i}:${file.path}`}
        file={file}
        label={labelOf(file)}
        first={i === 0}
        ticked={ticks.has(file.path)}
        onToggle={() => onToggle(file.path)}
      />
    ));
  }
  return (
    <div style={{ ...card, marginTop: 18, overflow: 'hidden' }}>
      <HeaderRow tab={tab} />
      {body}
    </div>
  );
}
