// The settings part of the store: the one copy of the settings file's record
// that every screen reads, as pure updates of the state record. It is read as
// the page starts and again as each screen that reads it opens, and every save
// a screen makes changes it at once.

// The five fields the settings file keeps, whatever else an answer carried.
export const settingsRecord = (s) => ({
  clean_method: s.clean_method,
  auto_empty_days: s.auto_empty_days,
  whitelist: s.whitelist,
  updates_auto: s.updates_auto,
  unprotected: s.unprotected,
});

// The fields of the state record this part owns, at the page's start.
export function initialSettingsState() {
  return {
    // The record as last read or changed here; null until the first answer.
    settings: null,
    // "asking" while no record is known and a question is out, "failed" when it
    // could not be had, "read" once a record is known.
    settingsStatus: 'asking',
    // Whether updates were to be checked for as the page started (null until
    // known): a change takes effect from the next start.
    updatesAutoAtStart: null,
  };
}

// Whether a reader may go by what it has: the record, or that it cannot be had.
export const settingsKnown = (state) => state.settingsStatus !== 'asking';

export function settingsAsked(state) {
  return state.settings !== null || state.settingsStatus === 'asking' ? state : { ...state, settingsStatus: 'asking' };
}

// `get_settings` answered.
export function settingsRead(state, answer) {
  const settings = settingsRecord(answer);
  return {
    ...state,
    settings,
    settingsStatus: 'read',
    updatesAutoAtStart: state.updatesAutoAtStart ?? settings.updates_auto === true,
  };
}

// `get_settings` failed: a record already known stays.
export function settingsUnread(state) {
  return {
    ...state,
    settingsStatus: state.settings === null ? 'failed' : 'read',
    updatesAutoAtStart: state.updatesAutoAtStart ?? false,
  };
}

// A screen changed the record (a save on its way, or the protections switched).
export function settingsChanged(state, settings) {
  return state.settings === settings ? state : { ...state, settings };
}
