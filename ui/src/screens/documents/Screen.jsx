// The user's own files in five tabs: large files and duplicates from the
// store's report, the Downloads folder, Intel-only apps, and a way to the
// space map. Ticked files go to the window shell's confirmation; nothing is
// removed here.
import ScreenFrame from '../../components/ScreenFrame.jsx';
import BrowserCard from './BrowserCard.jsx';
import Footer from './Footer.jsx';
import Header from './Header.jsx';
import ListCard from './ListCard.jsx';
import { roomOf } from './model.js';
import TabBar from './TabBar.jsx';
import { useDocuments } from './useDocuments.js';

export default function DocumentsScreen({ store, place = null, onPlace, onTrash, onDelete }) {
  const docs = useDocuments(store, place, onPlace);
  const { tab, rows, ticked, everyCopyOf } = docs;
  const browser = tab === 'browser';
  const footer = browser ? (
    <div style={{ height: 44 }} />
  ) : (
    <Footer
      rows={rows}
      ticked={ticked}
      allTicked={docs.allTicked}
      onSelectAll={docs.selectAll}
      onTrash={() => onTrash(docs.picked, { everyCopyOf })}
      onDelete={() => onDelete(docs.picked, { everyCopyOf })}
    />
  );
  return (
    <ScreenFrame padding="36px 44px 0" footer={footer}>
      <Header total={roomOf(docs.shown)} />
      <TabBar tab={tab} onChoose={docs.setTab} />
      {browser ? (
        <BrowserCard onOpen={() => store.go('spacemap')} />
      ) : (
        <ListCard tab={tab} rows={rows} error={docs.listingError} ticks={docs.ticks} onToggle={docs.toggle} />
      )}
    </ScreenFrame>
  );
}
