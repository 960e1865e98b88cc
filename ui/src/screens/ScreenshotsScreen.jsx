// The screenshots lying around the home folder, newest first, as a grid of
// thumbnails with a preview pane. Chosen ones go to the window shell's
// confirmation; nothing is removed here.
import Icon from '../components/Icon.jsx';
import { formatBytes } from '../format.js';
import { screenSubtitle, screenTitle } from '../styles.js';
import { shownPath } from '../wirePath.js';
import { plural, rowLabels, totalSize } from './common.js';
import { EmptyState, PreviewPane, ShotCard, Toolbar } from './screenshotsParts.jsx';
import { useScreenshots } from './useScreenshots.js';

// Where the listed screenshots are: the folder they share, both of two, or how many.
export function whereShotsAre(shots) {
  const folders = [...new Set(shots.map((s) => s.folder).filter((f) => typeof f === 'string' && f !== ''))];
  if (folders.length === 1) return `in your ${folders[0]}`;
  if (folders.length === 2) return `in your ${folders[0]} and ${folders[1]}`;
  return folders.length === 0 ? 'found' : `in ${folders.length} folders`;
}

export default function ScreenshotsScreen({ store, onTrash, onDelete }) {
  const shots = useScreenshots(store);
  const { list, ticks, state, position, shown } = shots;

  if (!shots.listed) {
    return <div style={{ padding: '36px 44px', fontSize: 14, color: 'var(--text-3)' }}>Looking for screenshots…</div>;
  }
  if (list.length === 0) {
    return <EmptyState folder={shots.folder} foundBefore={shots.foundBefore} loading={shots.loading} onScan={shots.rescan} />;
  }

  // Compared with each shot's folder, which is display text.
  const { folder, ticked } = shots;
  const folderName = folder ? shownPath(folder.path.slice(folder.path.lastIndexOf('/') + 1)) : '';
  const n = list.length;
  const labelOf = rowLabels(list);

  return (
    <div style={{ height: '100%', display: 'flex', minHeight: 0 }}>
      <div style={{ flex: 1, minWidth: 0, overflowY: 'auto', padding: '32px 32px 40px', animation: 'vl-fade 0.3s ease-out' }}>
        <div style={{ display: 'flex', alignItems: 'flex-start', gap: 14 }}>
          <div
            aria-hidden="true"
            style={{
              width: 46,
              height: 46,
              borderRadius: 12,
              flexShrink: 0,
              background: 'var(--bg-card)',
              border: '1px solid var(--sep)',
              color: 'var(--text-2)',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
            }}
          >
            <Icon name="photo" size={22} stroke={1.6} />
          </div>
          <div style={{ minWidth: 0 }}>
            <h1 style={screenTitle}>
              Screenshots{' '}
              <span style={{ color: 'var(--text-3)', fontWeight: 400 }} data-testid="shots-total">
                {`· ${formatBytes(totalSize(list))}`}
              </span>
            </h1>
            <p style={screenSubtitle}>
              {`${n} screenshot${plural(n)} ${whereShotsAre(list)}. Click one to preview, then clear the ones you no longer need. The Trash keeps them until you empty it; deleting permanently does not.`}
            </p>
          </div>
        </div>
        <Toolbar
          list={list}
          ticked={ticked}
          state={state}
          onSelect={() => shots.setTicks(state === 'off' ? new Set(list.map((s) => s.path)) : new Set())}
          onTrashAll={() => onTrash(list)}
          onTrashSelected={() => onTrash(ticked)}
          onDeleteSelected={() => onDelete(ticked)}
        />
        <div
          data-testid="shots-grid"
          style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(210px, 1fr))', gap: 16, marginTop: 18 }}
        >
          {list.map((shot, i) => (
            <ShotCard
              key={shot.path}
              shot={shot}
              label={labelOf(shot)}
              thumb={shots.grid.get(shot.path) ?? ''}
              folderName={folderName}
              ticked={ticks.has(shot.path)}
              active={i === position}
              onPreview={() => shots.preview(i)}
              onToggle={() => shots.toggle(shot.path)}
            />
          ))}
        </div>
      </div>
      {shown ? (
        <PreviewPane
          shot={shown}
          index={position}
          count={n}
          image={shots.previews.get(shown.path) ?? shots.grid.get(shown.path) ?? ''}
          onClose={() => shots.preview(null)}
          onStep={shots.step}
          onTrash={() => onTrash([shown])}
          onDelete={() => onDelete([shown])}
        />
      ) : null}
    </div>
  );
}
