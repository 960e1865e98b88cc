// The menu-bar panel's data, by what each part holds: the figures of the
// meters and the app list (useFigures.js), the quick clean of the clean box
// (useQuickClean.js) and the memory freed from the foot (useFreeMemory.js),
// which share the one line under the clean button; the events that reach
// them, and the panel's own actions (opening the main window or Activity
// Monitor, closing itself).
import { useEffect, useState } from 'react';
import { api, ignore, subscribeAll } from '../api.js';
import { applyAppearance } from '../appearance.js';
import { useLater } from '../components/useMounted.js';
import { useFigures } from './useFigures.js';
import { useFreeMemory } from './useFreeMemory.js';
import { useQuickClean } from './useQuickClean.js';

// Only the panel window's own page ("?panel=1") can close itself.
const closeButtonShown = () => new URLSearchParams(window.location.search).get('panel') === '1';

// Each opening shows the appearance the main window chose (it stores it where this page
// reads it, and the page also hears of each change) and the figures afresh; only the
// panel's own quick cleans show here (another's tells only that the panel's waits for it),
// but any clean's end changes the figures.
function usePanelEvents(refresh, clean) {
  useEffect(() => {
    const onStorage = () => applyAppearance();
    window.addEventListener('storage', onStorage);
    const unsubscribe = subscribeAll([
      api.onPanelOpened(() => {
        applyAppearance();
        refresh();
      }),
      api.onCleanProgress((record) => clean.heard(record)),
      api.onCleanWorking((report) => clean.heardWorking(report)),
      api.onCleanDone((summary) => {
        clean.heardEnd(summary);
        refresh();
      }),
    ]);
    return () => {
      window.removeEventListener('storage', onStorage);
      unsubscribe();
    };
  }, [refresh, clean.heard, clean.heardWorking, clean.heardEnd]);
}

export function usePanel() {
  const { mounted, later } = useLater();
  const figures = useFigures(later);
  const [message, setMessage] = useState('');
  const clean = useQuickClean(mounted, setMessage);
  const freeMemory = useFreeMemory(mounted, setMessage, figures.refreshLater);
  const [closable] = useState(closeButtonShown);
  usePanelEvents(figures.refresh, clean);
  return {
    figures,
    clean,
    message,
    freeMemory,
    closable,
    openMain: () => api.showMain().catch(ignore),
    close: () => api.hidePanel().catch(ignore),
    openActivityMonitor: () => api.openActivityMonitor().catch(ignore),
  };
}
