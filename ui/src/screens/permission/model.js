// What the Full Disk Access notice names and how often it looks again.
export const HIDDEN_WITHOUT_ACCESS = Object.freeze([
  'System Data & snapshots',
  'Other-user & other-volume caches',
  'iOS device backups',
]);

export const WATCH_MS = 2000;
export const HELP_MS = 12000;
