// The uninstaller's part of the store: pure updates of the installed apps for
// an app scan's start, each app it reports and its end, and for an uninstall.

// `start_app_scan` was sent: the list fills again from nothing, measured afresh.
export function appScanStarted(state) {
  return { ...state, apps: [], appsLoading: true, appsStale: false };
}

// `apps://item`: an app already listed (by path) is listed once.
export function appListed(state, app) {
  return state.apps.some((a) => a.path === app?.path) ? state : { ...state, apps: [...state.apps, app] };
}

// `apps://done`, or a start that was refused: no scan of this page runs any more.
export function appScanEnded(state) {
  return { ...state, appsLoading: false };
}

// An uninstall was sent: what it leaves is listed by the next app scan.
export function appsCleared(state) {
  return { ...state, apps: [], appsLoading: false };
}
