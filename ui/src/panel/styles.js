// The panel's own looks, shared by its parts.
import { smallButton } from '../styles.js';

// The outlined button of the header and the app list.
export const outlined = { ...smallButton, padding: '5px 11px', borderRadius: 7, fontSize: 12, flexShrink: 0 };

// One band of the panel, over a separator.
export const section = { padding: '14px 16px', borderBottom: '1px solid var(--sep)' };
