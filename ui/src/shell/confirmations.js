// The dialog the window shell asks before a removal. A screen's entry names, for each
// callback that removes something, the confirmation it opens: a function of the callback's
// arguments, kept beside the screen, that answers the pending confirmation, its words
// (`text(context)`) and what confirming does (`run(store)`).
import { hasPutBack } from '../platform.js';

// The dialog's words. `context`: the selected Trash items and how many the Trash holds, for a
// clean that takes the Trash; whether the system has Finder's "Put Back".
export function confirmationText(pending, context = {}) {
  const { trashSelected = [], trashListed = 0, putBack = hasPutBack() } = context && typeof context === 'object' ? context : {};
  return pending.text({ trashSelected, trashListed, putBack });
}

// What confirming it does, through the store.
export const runConfirmed = (store, pending) => pending.run(store);
