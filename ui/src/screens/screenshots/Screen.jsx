// The screenshots lying around the home folder, newest first, as a grid of
// thumbnails with a preview pane. Chosen ones go to the window shell's
// confirmation; nothing is removed here.
import IconTile from '../../components/IconTile.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { formatBytes } from '../../format.js';
import { grow, screenSubtitle, screenTitle } from '../../styles.js';
import { plural, rowLabels, totalSize } from '../common.js';
import EmptyState from './EmptyState.jsx';
import { folderName, whereShotsAre } from './model.js';
import PreviewPane from './PreviewPane.jsx';
import ShotCard from './ShotCard.jsx';
import Toolbar from './Toolbar.jsx';
import { useScreenshots } from './useScreenshots.js';

function Header({ list }) {
  const n = list.length;
  return (
    <div style={{ display: 'flex', alignItems: 'flex-start', gap: 14 }}>
      <IconTile
        name="photo"
        size={46}
        radius={12}
        iconSize={22}
        stroke={1.6}
        color="var(--text-2)"
        background="var(--bg-card)"
        style={{ border: '1px solid var(--sep)' }}
      />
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
  );
}

export default function ScreenshotsScreen({ store, onTrash, onDelete }) {
  const shots = useScreenshots(store);
  const { list, ticks, ticked, state, position, shown } = shots;

  if (!shots.listed) {
    return <div style={{ padding: '36px 44px', fontSize: 14, color: 'var(--text-3)' }}>Looking for screenshots…</div>;
  }
  if (list.length === 0) return <EmptyState {...shots} />;

  const usual = folderName(shots.folder);
  const labelOf = rowLabels(list);
  return (
    <div style={{ height: '100%', display: 'flex', minHeight: 0 }}>
      <ScreenFrame padding="32px 32px 40px" style={{ ...grow, overflowY: 'auto' }}>
        <Header list={list} />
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
              folderName={usual}
              ticked={ticks.has(shot.path)}
              active={i === position}
              onPreview={() => shots.preview(i)}
              onToggle={() => shots.toggle(shot.path)}
            />
          ))}
        </div>
      </ScreenFrame>
      {shown ? (
        <PreviewPane
          shot={shown}
          index={position}
          count={list.length}
          image={shots.previews.get(shown.path) ?? shots.grid.get(shown.path) ?? ''}
          onClose={() => shots.preview(null)}
          onStep={shots.step}
          onReveal={shots.reveal}
          onTrash={() => onTrash([shown])}
          onDelete={() => onDelete([shown])}
        />
      ) : null}
    </div>
  );
}
