// The front end's own small preferences in local storage, under "quvel.".
// Values written by the program's former name ("vellor.") move over the first
// time each key is read. Storage that is missing or refuses access never
// surfaces: reads answer null and writes are dropped.

const PREFIX = 'quvel.';
const OLD_PREFIX = 'vellor.';

function storage() {
  // Reading window.localStorage itself may throw (storage disabled).
  return typeof window === 'undefined' ? null : window.localStorage ?? null;
}

export function readPref(key) {
  try {
    const s = storage();
    if (!s) return null;
    const current = s.getItem(PREFIX + key);
    if (current !== null) return current;
    const old = s.getItem(OLD_PREFIX + key);
    if (old === null) return null;
    s.setItem(PREFIX + key, old);
    s.removeItem(OLD_PREFIX + key);
    return old;
  } catch {
    return null;
  }
}

export function writePref(key, value) {
  try {
    storage()?.setItem(PREFIX + key, String(value));
  } catch {
    // full or refused: the preference simply is not kept
  }
}

export function removePref(key) {
  try {
    const s = storage();
    s?.removeItem(PREFIX + key);
    s?.removeItem(OLD_PREFIX + key);
  } catch {
    // nothing to do
  }
}
