// What the system under the window offers. The program is a Mac program; on
// Linux it moves files into ~/.Trash itself, and there is no Finder to put
// them back from.
export function hasPutBack(userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent) {
  return !/\bLinux\b/.test(String(userAgent ?? ''));
}

// The key that goes with shortcuts: Command on a Mac; on Linux, where the
// Super key belongs to the desktop, Control as well.
export function commandKey(event, userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent) {
  if (event?.metaKey) return true;
  return /\bLinux\b/.test(String(userAgent ?? '')) && event?.ctrlKey === true;
}
