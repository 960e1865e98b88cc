// Any folder of the Mac one level at a time, largest first, with folder sizes
// measured while the user looks. Ticked entries go to the window shell's
// confirmation and on to the Trash; locked ones can be opened, never ticked.
import SelectionFooter from '../components/SelectionFooter.jsx';
import { formatBytes } from '../format.js';
import { primaryButton, screenSubtitle, screenTitle } from '../styles.js';
import { plural } from './common.js';
import { NavRow, Places, SpaceFileList, SpaceFolderList, TopBar, statusText } from './spaceMapParts.jsx';
import { useSpaceMap } from './useSpaceMap.js';
import { hasPutBack } from '../platform.js';

const SUBTITLE =
  `Every file and folder on your Mac and any drive attached to it, largest first. Tick anything to move it to the Trash. You confirm first, and ${hasPutBack() ? 'Finder can put it back' : 'you can take it back out of the Trash'}. Only macOS's own files and what holds data Quvel protects are locked. Folder sizes are measured while you look, so a total marked \u201c+\u201d is still counting. Names beginning with a dot show a HIDDEN badge: Finder does not display them, which is why browsing never finds them.`;

function Footer({ ticked, tickedBytes, onReview }) {
  const n = ticked.length;
  return (
    <SelectionFooter
      caption="Selected · goes to Trash, recoverable"
      summary={n === 0 ? 'Nothing selected' : `${formatBytes(tickedBytes)} · ${n} item${plural(n)}`}
      summaryProps={{ 'data-testid': 'space-selected' }}
    >
      <button
        type="button"
        disabled={n === 0}
        onClick={onReview}
        style={{ ...primaryButton, opacity: n === 0 ? 0.5 : 1, cursor: n === 0 ? 'default' : 'pointer' }}
      >
        Review &amp; Remove
      </button>
    </SelectionFooter>
  );
}

export default function SpaceMapScreen({ store, home = '', onTrash }) {
  const map = useSpaceMap(store, home);
  const { folders, files, total, measuring, whitelist, expanded, ticked } = map;
  return (
    <div style={{ minHeight: '100%', display: 'flex', flexDirection: 'column' }}>
      <div style={{ flex: 1, padding: '32px 44px 40px', width: '100%', maxWidth: 820 + 88, animation: 'vl-fade 0.3s ease-out' }}>
        <h1 style={screenTitle}>Space map</h1>
        <p style={screenSubtitle}>{SUBTITLE}</p>
        <Places roots={map.roots} root={map.root} onChoose={map.choosePlace} />
        <NavRow
          history={map.history}
          crumbs={map.crumbs}
          status={statusText({ loading: map.loading, total, measuring, folders: folders.length })}
          onBack={map.goBack}
          onForward={map.goForward}
          onCrumb={map.open}
        />
        {map.error ? (
          <p role="alert" style={{ fontSize: 13, fontWeight: 600, color: 'var(--amber-text)', marginTop: 12 }}>
            {map.error}
          </p>
        ) : null}
        {total > 0 ? <TopBar top={map.top} rest={map.rest} measuring={measuring} onPick={map.pick} /> : null}
        <SpaceFolderList
          dirs={folders}
          sel={map.isTicked}
          onToggle={map.toggle}
          onOpen={map.open}
          whitelist={whitelist}
          home={home}
          all={expanded.dirs}
          onShowAll={() => map.showAllOf('dirs')}
        />
        <SpaceFileList
          files={files}
          sel={map.isTicked}
          onToggle={map.toggle}
          flash={map.flashed}
          whitelist={whitelist}
          home={home}
          all={expanded.files}
          onShowAll={() => map.showAllOf('files')}
        />
      </div>
      <Footer
        ticked={ticked}
        tickedBytes={map.tickedBytes}
        onReview={() => onTrash(ticked.map((e) => ({ path: e.path, name: e.name, size: e.sizing ? 0 : e.size })))}
      />
    </div>
  );
}
