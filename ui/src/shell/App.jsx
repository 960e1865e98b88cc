import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import ConfirmDialog from '../components/ConfirmDialog.jsx';
import { SCREENS } from '../screens/index.js';
import { useStore } from '../store/useStore.js';
import UpdateBanner from '../update/UpdateBanner.jsx';
import ErrorBoundary from './ErrorBoundary.jsx';
import Sidebar from './Sidebar.jsx';
import TitleBar from './TitleBar.jsx';
import { confirmationText, runConfirmed } from './confirmations.js';

const ignore = () => {};

// Which props each screen gets besides (mostly) the store.
function screenProps(id, store, ask, onClean) {
  switch (id) {
    case 'onboarding':
    case 'permission':
    case 'scanning':
    case 'allclean':
    case 'cleaning':
    case 'settings':
    case 'tips':
      return { store };
    case 'history':
    case 'menubar':
    case 'about':
      return {};
    case 'review':
    case 'system':
    case 'aimodels':
      return { store, onClean };
    case 'trash':
      return { store, onDeleteItems: (items) => ask({ kind: 'deleteTrashItems', items }) };
    case 'uninstall':
      return {
        store,
        onUninstall: (apps) => ask({ kind: 'uninstall', apps }),
        onUninstallDetailed: (app, paths, total) => ask({ kind: 'uninstallDetailed', app, paths, total }),
      };
    case 'documents':
      // `extra` names the files of which every copy goes.
      return {
        store,
        onTrash: (items, extra) => ask({ ...extra, kind: 'manualTrash', items }),
        onDelete: (items, extra) => ask({ ...extra, kind: 'manualDelete', items }),
      };
    case 'screenshots':
      return {
        store,
        onTrash: (items) => ask({ kind: 'screenshots', items }),
        onDelete: (items) => ask({ kind: 'manualDelete', items }),
      };
    case 'spacemap':
      return { store, home: store.s.home, onTrash: (items) => ask({ kind: 'manualTrash', items }) };
    default:
      return { store, onClean };
  }
}

export default function App() {
  const store = useStore();
  const { s } = store;
  const [pendingConfirm, setPendingConfirm] = useState(null);
  const [updatesAuto, setUpdatesAuto] = useState(false);
  const askedSettings = useRef(false);

  useEffect(() => {
    if (askedSettings.current) return;
    askedSettings.current = true;
    api.getSettings().then((settings) => setUpdatesAuto(settings?.updates_auto === true), ignore);
  }, []);

  // While a clean runs nothing is asked: the store shows the running one.
  const ask = (pending) => (store.cleanBusy() ? store.showRunningClean() : setPendingConfirm(pending));

  const onClean = (ids) => {
    if (store.cleanBusy()) {
      store.showRunningClean();
    } else if (ids.includes('trash') && store.itemsFor(['trash']).length > 0) {
      setPendingConfirm({ kind: 'emptyTrash', ids });
    } else {
      store.startClean(ids, false);
    }
  };

  const known = Object.hasOwn(SCREENS, s.screen);
  const id = known ? s.screen : 'home';
  const Screen = SCREENS[id];
  const onboarding = s.screen === 'onboarding';

  const trashSelected = store.itemsFor(['trash']);
  const trashListed = s.sources.get('trash')?.items?.length ?? 0;
  const dialog = pendingConfirm ? confirmationText(pendingConfirm, { trashSelected, trashListed }) : null;

  return (
    <div style={{ position: 'relative', height: '100%', display: 'flex', flexDirection: 'column' }}>
      <TitleBar />
      {onboarding ? null : <UpdateBanner enabled={updatesAuto} />}
      <div style={{ flex: 1, minHeight: 0, display: 'flex' }}>
        {onboarding ? null : <Sidebar store={store} />}
        {/* A pane of its own per screen, so each one opens at its top, not where the last was scrolled. */}
        <main key={s.screen} style={{ flex: 1, minWidth: 0, overflowY: 'auto', background: 'var(--bg-page)' }}>
          <ErrorBoundary key={s.screen} onReset={() => store.go('home')}>
            <Screen {...screenProps(id, store, ask, onClean)} />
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
