// The menu-bar panel's states, as records for the fake bridge (testing/states.js says how
// they are read): before its figures, with them, with no app of the Applications folders
// running, and a quick clean the native side refused.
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
  };
}
