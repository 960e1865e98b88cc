// The screenshots screen's rules: where the listed shots are, how many of
// them are ticked, and the name of the folder macOS saves them to.
import { shownPath } from '../../wirePath.js';

// Where the listed screenshots are: the folder they share, both of two, or how many.
export function whereShotsAre(shots) {
  const folders = [...new Set(shots.map((s) => s.folder).filter((f) => f !== ''))];
  if (folders.length === 1) return `in your ${folders[0]}`;
  if (folders.length === 2) return `in your ${folders[0]} and ${folders[1]}`;
  return folders.length === 0 ? 'found' : `in ${folders.length} folders`;
}

// "off", "on" or "some": how many of `shots` are ticked.
export function tickState(shots, ticks) {
  const n = shots.filter((s) => ticks.has(s.path)).length;
  if (n === 0) return 'off';
  return n === shots.length ? 'on' : 'some';
}

// The folder macOS saves screenshots to, by its last component as shown; compared with each
// shot's folder, which is display text.
export const folderName = (folder) => (folder ? shownPath(folder.path.slice(folder.path.lastIndexOf('/') + 1)) : '');
