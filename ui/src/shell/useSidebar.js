// The navigation column's data: the Trash's size for its badge, and the
// feedback page it opens.
import { api, ignore } from '../api.js';
import { trashTotal } from '../store/selection.js';

export function useSidebar(store) {
  return {
    trashBytes: trashTotal(store.s),
    openFeedback: () => api.openPage('feedback').catch(ignore),
  };
}
