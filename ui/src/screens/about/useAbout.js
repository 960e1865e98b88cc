// The About screen's data, asked each time it opens: the device facts (for
// the version) and the update check, whatever the automatic-check setting
// says; a failed check is ignored. Installing and the download page are its
// actions.
import { api, ignore } from '../../api.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { useUpdater } from '../../update/useUpdater.js';

export function useAbout() {
  const device = useLatestAnswer(() => api.deviceInfo()).value;
  const info = useLatestAnswer(() => api.checkUpdate()).value ?? null;
  const { state, install } = useUpdater();
  return {
    version: device?.app_version || '…',
    info,
    state,
    install,
    openDownload: () => api.openPage('download').catch(ignore),
  };
}
