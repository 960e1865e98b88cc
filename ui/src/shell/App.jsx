// The main window: the title strip, the update notice, the sidebar, the
// current screen inside its error boundary, and the confirmation dialog.
import { useRef, useState } from 'react';
import ConfirmDialog from '../components/ConfirmDialog.jsx';
import { SCREENS, screenEntry } from '../screens/index.js';
import { emptyTrash } from '../screens/trash/confirmations.js';
import { useStore } from '../store/useStore.js';
import { grow } from '../styles.js';
import UpdateBanner from '../update/UpdateBanner.jsx';
import ErrorBoundary from './ErrorBoundary.jsx';
import Sidebar from './Sidebar.jsx';
import TitleBar from './TitleBar.jsx';
import { usePlaceKept } from './usePlaceKept.js';
import { useSidebar } from './useSidebar.js';
import { confirmationText, runConfirmed } from './confirmations.js';

// The props a screen's entry asks for: the shell's own values, and a callback
// for each confirmation it opens. `place` is where the user was on the screen
// when a clean started from it ends with "Done" (null otherwise); `onPlace`
// notes what the screen's view is, for that return.
function screenProps(entry, store, ask, onClean) {
  const arrived = store.s.arrivedPlace;
  const own = {
    store,
    onClean,
    home: store.s.home,
    place: arrived?.screen === entry.id ? arrived : null,
    onPlace: (fields) => store.notePlace(entry.id, fields),
  };
  const props = Object.fromEntries(entry.props.map((name) => [name, own[name]]));
  for (const [callback, confirm] of Object.entries(entry.confirms ?? {})) {
    props[callback] = (...args) => ask(confirm(...args));
  }
  return props;
}

export default function App() {
  const store = useStore();
  const { s } = store;
  const [pendingConfirm, setPendingConfirm] = useState(null);
  const main = useRef(null);
  usePlaceKept(store, main);
  const sidebar = useSidebar(store);

  // While a clean runs nothing is asked: the store shows the running one.
  const ask = (pending) => (store.cleanBusy() ? store.showRunningClean() : setPendingConfirm(pending));

  const onClean = (ids) => {
    if (store.cleanBusy()) {
      store.showRunningClean();
    } else if (ids.includes('trash') && store.itemsFor(['trash']).length > 0) {
      setPendingConfirm(emptyTrash(ids));
    } else {
      store.startClean(ids, false);
    }
  };

  const entry = screenEntry(s.screen);
  const Screen = SCREENS[entry.id];
  const onboarding = s.screen === 'onboarding';

  const trashSelected = store.itemsFor(['trash']);
  const trashListed = s.sources.get('trash')?.items?.length ?? 0;
  const dialog = pendingConfirm ? confirmationText(pendingConfirm, { trashSelected, trashListed }) : null;

  return (
    <div style={{ position: 'relative', height: '100%', display: 'flex', flexDirection: 'column' }}>
      <TitleBar />
      {onboarding ? null : <UpdateBanner enabled={s.updatesAutoAtStart === true} />}
      <div style={{ flex: 1, minHeight: 0, display: 'flex' }}>
        {onboarding ? null : (
          <Sidebar screen={sidebar.screen} onGo={store.go} trashBytes={sidebar.trashBytes} onFeedback={sidebar.openFeedback} />
        )}
        {/* A pane of its own per screen, so each one opens at its top, not where the last was scrolled.
            It takes the focus, so the page and arrow keys scroll any screen. */}
        <main
          key={s.screen}
          ref={main}
          tabIndex={0}
          onScroll={(e) => store.notePlace(s.screen, { scroll: e.currentTarget.scrollTop })}
          style={{ ...grow, overflowY: 'auto', background: 'var(--bg-page)' }}
        >
          <ErrorBoundary key={s.screen} onReset={() => store.go('home')}>
            <Screen {...screenProps(entry, store, ask, onClean)} />
          </ErrorBoundary>
        </main>
      </div>
      {dialog ? (
        <ConfirmDialog
          {...dialog}
          onCancel={() => setPendingConfirm(null)}
          onConfirm={() => {
            const pending = pendingConfirm;
            setPendingConfirm(null);
            runConfirmed(store, pending);
          }}
        />
      ) : null}
    </div>
  );
}
