// What the system under the window offers. The program is a Mac program; on
// Linux it moves files into ~/.Trash itself, and there is no Finder to put
// them back from.
export function hasPutBack(userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent) {
  return !/\bLinux\b/.test(String(userAgent ?? ''));
}
