// The settings screen's data: the store's settings record, sent whole on every
// change and kept in step with the protection switches, the protection list
// as shown, the device facts, the access answer, the sounds preference, the
// update check the user asked for, and the pages and prompts it opens.
import { useEffect, useState } from 'react';
import { api, failureText, ignore } from '../../api.js';
import { pickFolder } from '../../bridge.js';
import { plainReason } from '../../format.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { useLatestCall } from '../../components/useLatestCall.js';
import { useMounted } from '../../components/useMounted.js';
import { readPref, writePref } from '../../prefs.js';
import { useStoredSettings } from '../../store/useStore.js';
import { useUpdater } from '../../update/useUpdater.js';
import { CHECKING, sectionOf } from './model.js';

const FOLDER_TITLE = 'Choose a folder to protect';

// The switched-off keys as a protection list shows them.
const unprotectedOf = (entries) => entries.filter((e) => e.removable && !e.on).map((e) => e.key);

// Saves of the record; why the last change was not stored. A save that was refused or could
// not be written changed nothing on disk: the screen says why beside what was changed, and
// the store shows what is stored, so the screen never shows a state that does not hold and
// the next change is not sent with the failed field again.
function useSaves(store, alive) {
  const [refusal, setRefusal] = useState(null);
  const save = (fields) => {
    setRefusal(null);
    store.saveSettings(fields).then((sentence) => {
      if (sentence !== null && alive.current) setRefusal({ text: sentence, where: sectionOf(fields) });
    });
  };
  return { refusal, setRefusal, save };
}

// The protection list as shown, and its switches, with the record's `unprotected` kept in
// step: a switch that could not be stored says why and shows what is stored.
function useProtections(store, alive, setRefusal) {
  const { keepSettings: keep, currentSettings: latest } = store;
  const [entries, setEntries] = useState([]);
  const protections = useLatestAnswer(() => api.builtinProtected());
  useEffect(() => {
    if (protections.answered) setEntries(protections.value);
  }, [protections]);

  const switchProtection = (entry) => {
    if (!entry.removable) return;
    const on = !entry.on;
    if (!on) {
      const ok = window.confirm(
        `Stop protecting ${entry.name}?\n\nIt will start appearing in scans and reviews. Quvel still will not select it for you, and anything you do remove goes to the Trash.`,
      );
      if (!ok) return;
    }
    const before = latest().unprotected;
    setEntries((prev) => prev.map((e) => (e.key === entry.key ? { ...e, on } : e)));
    const rest = before.filter((k) => k !== entry.key);
    keep({ unprotected: on ? rest : [...rest, entry.key] });
    setRefusal(null);
    api.setProtection(entry.key, on).catch((reason) => {
      // Say why, show what is stored, and keep only that for the next save.
      // Said beside the switch that snapped back, where the user is looking.
      if (alive.current) setRefusal({ text: plainReason(failureText(reason)), where: `protection:${entry.key}` });
      return api.builtinProtected().then(
        (stored) => {
          if (!alive.current) return;
          setEntries(stored);
          keep({ unprotected: unprotectedOf(stored) });
        },
        () => {
          if (!alive.current) return;
          setEntries((prev) => prev.map((e) => (e.key === entry.key ? { ...e, on: entry.on } : e)));
          keep({ unprotected: before });
        },
      );
    });
  };
  return { entries, switchProtection };
}

// The folders the user protects: one added through the folder picker, one removed.
function folderActions(store, alive, save) {
  const latest = store.currentSettings;
  return {
    addFolder: async () => {
      let path;
      try {
        path = await pickFolder(FOLDER_TITLE);
      } catch {
        return;
      }
      if (!alive.current || typeof path !== 'string' || path === '') return;
      const { whitelist } = latest();
      if (whitelist.includes(path)) return;
      save({ whitelist: [...whitelist, path] });
    },
    removeFolder: (path) => save({ whitelist: latest().whitelist.filter((p) => p !== path) }),
  };
}

// The update check the user asked for, whatever the automatic-check setting says, and the
// update it may offer.
function useUpdateCheck() {
  const [check, setCheck] = useState(null);
  const checking = useLatestCall();
  const updater = useUpdater();
  return {
    check,
    checkNow: () => {
      setCheck(CHECKING);
      checking.call(() => api.checkUpdate(), setCheck, (reason) => setCheck(failureText(reason)));
    },
    updater,
    openDownload: () => api.openPage('download').catch(ignore),
    quitForUpdate: () => api.quitForUpdate().catch(ignore),
  };
}

// The cleaning sounds: this page's own preference.
function useSounds() {
  const [sounds, setSounds] = useState(() => readPref('sounds') !== 'off');
  return {
    sounds,
    toggleSounds: () => {
      writePref('sounds', sounds ? 'off' : 'on');
      setSounds(!sounds);
    },
  };
}

export function useSettings(store) {
  const { settings: copy } = useStoredSettings(store);
  const alive = useMounted();
  const { refusal, setRefusal, save } = useSaves(store, alive);
  const protections = useProtections(store, alive, setRefusal);
  const device = useLatestAnswer(() => api.deviceInfo());
  const access = useLatestAnswer(() => api.hasFullDiskAccess());
  const latest = store.currentSettings;
  return {
    copy,
    refusal,
    save,
    ...protections,
    ...folderActions(store, alive, save),
    ...useSounds(),
    ...useUpdateCheck(),
    info: device.value ?? null,
    granted: access.answered ? access.value === true : null,
    toggleUpdatesAuto: () => save({ updates_auto: !latest().updates_auto }),
    openAccessSettings: () => api.openFdaSettings().catch(ignore),
  };
}
