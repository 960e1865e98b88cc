// The Documents screen's states, as records for the fake bridge (testing/states.js says how
// they are read): the duplicate search under way, and its sample report; on a home with
// hostile names, a large film and a copy picked with a copy's explanation shown, the question
// when every copy of a file goes, and the Downloads.
import { DEFAULT_HOME as HOME, HOSTILE_NAMES, docFile, hostileDownloads, hostileDupReport } from '../../testing/fakeData.js';

const PICKED = ['Holiday.mov', 'Duplicates', HOSTILE_NAMES[0]];
// "Select all" leaves the kept copy; ticked too, every copy goes.
const EVERY_COPY = [...PICKED, 'Select all', 'Report final.pdf in ~/Documents', 'Delete Permanently'];

export function states() {
  const now = Date.now();
  const hostile = {
    dupes: hostileDupReport(HOME, now),
    answers: {
      scan_downloads_all: hostileDownloads(HOME, now),
      scan_unsupported_apps: [docFile('/Applications/OldTool.app', 140_000_000, now - 300 * 86_400_000, 'Intel-only (x86_64), runs under Rosetta')],
    },
  };
  return {
    measuring: { fake: { jobs: ['start_scan'] }, shows: 'Scanning…' },
    full: { fake: {}, shows: 'Holiday.mov' },
    duplicates: { fake: hostile, press: PICKED, hover: HOSTILE_NAMES[0], shows: 'Your own file, review first' },
    'every-copy': { fake: hostile, press: EVERY_COPY, shows: 'This deletes every copy of Report final.pdf' },
    downloads: {
      fake: hostile,
      press: [...EVERY_COPY, 'Cancel', 'Deselect all', HOSTILE_NAMES[0], 'Downloads'],
      shows: 'Makefile',
    },
  };
}
