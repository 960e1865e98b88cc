// The folders of the folder on screen, largest first: each with its tick, its
// colour and share of the largest, its note, and a press that opens it.
import IconTile from '../../components/IconTile.jsx';
import PathTooltip from '../../components/PathTooltip.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import { formatBytes } from '../../format.js';
import { card, grow, listRow, row } from '../../styles.js';
import { ellipsis } from '../common.js';
import { EntryTick, LockedChip, hiddenBadge, moreRow } from './EntryMarks.jsx';
import { foldersShown, isHidden, isLink, leadsTo, lockOf, spaceColor } from './model.js';

export const sectionGap = { marginTop: 26, marginBottom: 12 };

// Names keep room below the line: an underscore must not be cut off.
export const nameText = { ...ellipsis, lineHeight: 1.4 };

const note = { fontSize: 11, color: 'var(--text-3)', marginTop: 5, lineHeight: 1.4 };

// `atHome`: the folder listed is the home folder, whose links are always shown.
export default function FolderList({ dirs, sel, onToggle, onOpen, whitelist = [], all = false, atHome = false, onShowAll }) {
  if (dirs.length === 0) return null;
  const { shown, hidden } = foldersShown(dirs, { all, keepLinks: atHome });
  const largest = Math.max(1, ...shown.map((d) => d.size));
  return (
    <>
      <SectionLabel look="large" style={sectionGap}>Folders · click a name to look inside, tick it to move it to the Trash</SectionLabel>
      <div style={{ ...card, overflow: 'hidden' }}>
        {shown.map((d, i) => {
          const ticked = sel(d);
          const color = spaceColor(i);
          const lock = lockOf(d, whitelist);
          return (
            <div
              key={d.path}
              data-testid="space-folder"
              tabIndex={0}
              onClick={() => onOpen(d.path)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') onOpen(d.path);
              }}
              style={{ ...listRow(i === 0, '12px 16px'), background: ticked ? 'var(--accent-soft)' : 'transparent', cursor: 'pointer' }}
            >
              <button
                type="button"
                role="checkbox"
                aria-checked={ticked}
                aria-disabled={d.locked}
                aria-label={d.name}
                onClick={(e) => {
                  e.stopPropagation();
                  if (!d.locked) onToggle(d.path);
                }}
                style={{ background: 'none', border: 'none', padding: 0, display: 'flex', cursor: d.locked ? 'default' : 'pointer' }}
              >
                <EntryTick entry={d} ticked={ticked} title={lock ? lock.title : 'Select to move this folder to the Trash'} />
              </button>
              <IconTile name="folder" size={32} radius={9} iconSize={17} color={color} background="var(--bg-card-2)" />
              <div style={grow}>
                <div style={row(8)}>
                  <PathTooltip path={d.path}>
                    <span style={{ fontSize: 14.5, fontWeight: 600, ...nameText }}>{d.name}</span>
                  </PathTooltip>
                  {isHidden(d.name) ? hiddenBadge : null}
                  {lock ? <LockedChip lock={lock} /> : null}
                  <span style={{ flex: 1 }} />
                  <span style={{ fontSize: 13, fontWeight: 600, color: d.sizing ? 'var(--text-3)' : 'var(--text-1)', flexShrink: 0 }}>
                    {d.sizing ? 'measuring…' : formatBytes(d.size)}
                  </span>
                </div>
                <div style={{ height: 5, borderRadius: 3, background: 'var(--track)', marginTop: 7, overflow: 'hidden' }}>
                  <div style={{ height: '100%', width: `${(d.size / largest) * 100}%`, background: color, borderRadius: 3 }} />
                </div>
                {isLink(d) ? (
                  <div data-testid="space-link" style={{ ...note, ...ellipsis }}>
                    {leadsTo(d)}
                  </div>
                ) : null}
                {d.info ? <div style={note}>{d.info}</div> : null}
              </div>
              <span aria-hidden="true" style={{ color: 'var(--text-3)', fontSize: 18, flexShrink: 0 }}>
                ›
              </span>
            </div>
          );
        })}
        {hidden.length > 0 ? moreRow(hidden, onShowAll) : null}
      </div>
    </>
  );
}

