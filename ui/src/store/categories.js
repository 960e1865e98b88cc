// The review's seven categories and the scan sources each one groups.
export const CATEGORIES = Object.freeze([
  { id: 'caches', tier: 'green', sources: ['caches', 'app_datacaches', 'sandbox_caches'], name: 'System caches' },
  { id: 'logs', tier: 'green', sources: ['logs'], name: 'Logs' },
  { id: 'trash', tier: 'green', sources: ['trash'], name: 'Trash Bins' },
  { id: 'dev', tier: 'green', sources: ['xcode', 'dev_caches', 'docker'], name: 'Developer & AI-tool caches' },
  { id: 'installers', tier: 'green', sources: ['installers'], name: 'Old macOS installers' },
  {
    id: 'amber-system',
    tier: 'amber',
    sources: ['snapshots', 'ios_backups', 'downloads', 'node_modules', 'orphans'],
    name: 'Backups & old tool data',
  },
  { id: 'ai-models', tier: 'amber', sources: ['ai_models'], name: 'Unused AI models' },
]);

export const CATEGORY_IDS = Object.freeze(CATEGORIES.map((c) => c.id));

export function categoryForSource(source) {
  return CATEGORIES.find((c) => c.sources.includes(source)) ?? null;
}

// The green categories of the one-click clean; the Trash joins only while
// automatic emptying is off (exactly 0), and not before the settings are known.
export function oneClickCategories(autoEmptyDays) {
  return CATEGORIES.filter((c) => c.tier === 'green')
    .map((c) => c.id)
    .filter((id) => id !== 'trash' || autoEmptyDays === 0);
}
