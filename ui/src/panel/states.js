// The menu-bar panel's states, as records for the fake bridge (testing/states.js says how
// they are read): before its figures, with them, with no app of the Applications folders
// running, a quick clean the native side refused, one under way, one within a long item,
// one waiting for a clean of the main window, and one ended.
const PROGRESS = {
  path: '/Users/ann/Library/Caches/Google', name: 'Google', size: 845_000_000, verb: 'freed', detail: '',
  freed_bytes: 845_000_000, trashed_bytes: 0, done: 2, total: 5, job: 1,
};
// From within the third item; `job` 1 is the quick clean's, 9 the main window's.
const working = (job) => ({
  path: '/Users/ann/Library/Caches/com.spotify.client', name: 'com.spotify.client', went_bytes: 312_000_000,
  went_entries: 48_211, position: 3, total: 5, job,
});

export function states() {
  return {
    measuring: { fake: { hold: ['mem_stats', 'disk_stats'] }, shows: 'Using the most memory' },
    full: { fake: {}, shows: 'Slack' },
    empty: {
      fake: { answers: { mem_stats: { pressure: 'normal', mem_used_pct: 48, cpu_pct: 9, top_apps: [] } } },
      shows: 'No app from your Applications folders is running.',
    },
    refused: {
      fake: { rejects: { quick_clean: 'A clean is already running.' } },
      press: ['Quick Clean'],
      shows: 'A clean is already running.',
    },
    cleaning: { fake: { jobs: [] }, press: ['Quick Clean'], emit: [['clean://progress', PROGRESS]], shows: 'Cleaning… 2/5' },
    'long-item': {
      fake: { jobs: [] },
      press: ['Quick Clean'],
      emit: [
        ['clean://progress', PROGRESS],
        ['clean://working', working(1)],
      ],
      shows: 'com.spotify.client · 48,211 items so far',
    },
    waiting: {
      fake: { jobs: [] },
      press: ['Quick Clean'],
      emit: [['clean://working', working(9)]],
      shows: "Waiting for the clean in Quvel's window…",
    },
    done: {
      fake: { jobs: [] },
      press: ['Quick Clean'],
      emit: [
        ['clean://progress', PROGRESS],
        ['clean://done', { freed_bytes: 2_085_000_000, trashed_bytes: 0, skipped: [], job: 1 }],
      ],
      shows: 'Done: 2.1 GB freed · 0 B to Trash',
    },
  };
}
