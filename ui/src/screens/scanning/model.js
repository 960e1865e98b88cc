// How the scanning screen names the source that answered last: a place the
// user knows for the sources of the first look, the name itself otherwise.
import { tildePath } from '../../format.js';

export const SCAN_SOURCE_LABELS = Object.freeze({
  caches: '~/Library/Caches …',
  logs: '~/Library/Logs …',
  trash: '~/.Trash …',
  installers: '~/Downloads (installers) …',
  xcode: '~/Library/Developer/Xcode …',
  dev_caches: '~/.npm, ~/.cache …',
  docker: 'Docker (via docker CLI) …',
});

export function currentLabel(name) {
  if (!name) return '';
  return Object.hasOwn(SCAN_SOURCE_LABELS, name) ? SCAN_SOURCE_LABELS[name] : tildePath(name);
}
