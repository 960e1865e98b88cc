// Any folder of the Mac one level at a time, largest first, with folder sizes
// measured while the user looks. Ticked entries go to the window shell's
// confirmation and on to the Trash; locked ones can be opened, never ticked.
import ScreenFrame from '../../components/ScreenFrame.jsx';
import SelectionFooter from '../../components/SelectionFooter.jsx';
import { formatBytes } from '../../format.js';
import { hasPutBack } from '../../platform.js';
import { disabledLook, primaryButton, screenSubtitle, screenTitle } from '../../styles.js';
import { plural } from '../common.js';
import FileList from './FileList.jsx';
import FolderList from './FolderList.jsx';
import { statusText } from './model.js';
import NavRow from './NavRow.jsx';
import Places from './Places.jsx';
import TopBar from './TopBar.jsx';
import { useSpaceMap } from './useSpaceMap.js';

// Where the way back is told, it is the system's own: Finder's only where there is one.
const subtitle = (putBack) =>
  `Every file and folder on your Mac and any drive attached to it, largest first. Tick anything to move it to the Trash. You confirm first, and ${putBack ? 'Finder can put it back' : 'you can take it back out of the Trash'}. Only macOS's own files and what holds data Quvel protects are locked. Folder sizes are measured while you look, so a total marked \u201c+\u201d is still counting. Names beginning with a dot show a HIDDEN badge: Finder does not display them, which is why browsing never finds them.`;

function Footer({ ticked, tickedBytes, onReview }) {
  const n = ticked.length;
  return (
    <SelectionFooter
      caption="Selected · goes to Trash, recoverable"
      summary={n === 0 ? 'Nothing selected' : `${formatBytes(tickedBytes)} · ${n} item${plural(n)}`}
      summaryProps={{ 'data-testid': 'space-selected' }}
    >
      <button type="button" disabled={n === 0} onClick={onReview} style={{ ...primaryButton, ...disabledLook(n === 0) }}>
        Review &amp; Remove
      </button>
    </SelectionFooter>
  );
}

export default function SpaceMapScreen({ store, home = '', place = null, onPlace, onTrash }) {
  const map = useSpaceMap(store, home, place, onPlace);
  const { folders, files, total, measuring, whitelist, expanded, ticked } = map;
  const footer = (
    <Footer
      ticked={ticked}
      tickedBytes={map.tickedBytes}
      onReview={() => onTrash(ticked.map((e) => ({ path: e.path, name: e.name, size: e.sizing ? 0 : e.size })))}
    />
  );
  // The lists hold each entry's tick and lock.
  const listProps = { sel: map.isTicked, onToggle: map.toggle, whitelist };
  return (
    <ScreenFrame padding="32px 44px 40px" style={{ width: '100%', maxWidth: 820 + 88 }} footer={footer}>
      <h1 style={screenTitle}>Space map</h1>
      <p style={screenSubtitle}>{subtitle(hasPutBack())}</p>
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
      <FolderList
        {...listProps}
        dirs={folders}
        onOpen={map.open}
        all={expanded.dirs}
        atHome={map.atHome}
        onShowAll={() => map.showAllOf('dirs')}
      />
      <FileList {...listProps} files={files} flash={map.flashed} all={expanded.files} onShowAll={() => map.showAllOf('files')} />
    </ScreenFrame>
  );
}
