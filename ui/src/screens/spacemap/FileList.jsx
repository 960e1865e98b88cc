// The files of the folder on screen: each a tick box row with its name, lock
// and size; a file picked in the bar flashes amber.
import PathTooltip from '../../components/PathTooltip.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import ToggleRow from '../../components/ToggleRow.jsx';
import { formatBytes } from '../../format.js';
import { card, disabledLook, listRow, type } from '../../styles.js';
import { EntryTick, LockedChip, moreRow } from './EntryMarks.jsx';
import { nameText, sectionGap } from './FolderList.jsx';
import { FILE_ROWS, lockOf } from './model.js';

export default function FileList({ files, sel, onToggle, flash, whitelist = [], all = false, onShowAll }) {
  if (files.length === 0) return null;
  const shown = all ? files : files.slice(0, FILE_ROWS);
  const hidden = files.slice(shown.length);
  return (
    <>
      <SectionLabel look="large" style={sectionGap}>Files here · tick one to move it to the Trash</SectionLabel>
      <div style={{ ...card, overflow: 'hidden' }}>
        {shown.map((f, i) => {
          const ticked = sel(f);
          const lock = lockOf(f, whitelist);
          let background = 'transparent';
          if (flash === f.path) background = 'var(--amber-soft)';
          else if (ticked) background = 'var(--accent-soft)';
          return (
            <ToggleRow
              key={f.path}
              data-path={f.path}
              data-testid="space-file"
              checked={ticked}
              label={f.name}
              locked={f.locked}
              aria-disabled={f.locked}
              onToggle={() => onToggle(f.path)}
              style={{ ...listRow(i === 0, '11px 16px'), background, ...disabledLook(f.locked, 0.6), transition: 'background 0.3s' }}
            >
              <EntryTick entry={f} ticked={ticked} title={lock?.title} />
              <PathTooltip path={f.path}>
                <span style={{ flex: 1, fontSize: 14.5, fontWeight: 600, ...nameText }}>{f.name}</span>
              </PathTooltip>
              {lock ? <LockedChip lock={lock} /> : null}
              <span style={{ ...type.secondary, fontWeight: 600, flexShrink: 0 }}>{formatBytes(f.size)}</span>
            </ToggleRow>
          );
        })}
        {hidden.length > 0 ? moreRow(hidden, onShowAll) : null}
      </div>
    </>
  );
}

