// The navigation column's data: the screen it marks as shown, the Trash's size
// for its badge, and the feedback page it opens.
import { api, ignore } from '../api.js';
import { trashTotal } from '../store/selection.js';

// The cleaning screen and its summary belong to the screen the job was started from.
export const markedScreen = (state) => (state.screen === 'cleaning' && state.cleanOrigin ? state.cleanOrigin : state.screen);

export function useSidebar(store) {
  return {
    screen: markedScreen(store.s),
    trashBytes: trashTotal(store.s),
    openFeedback: () => api.openPage('feedback').catch(ignore),
  };
}
