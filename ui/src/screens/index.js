// The main window's screens, one entry each: its id, its component, where
// the sidebar lists it, the props the window shell hands it and the
// confirmations its callbacks open. A new screen is its folder and one entry
// here; its states (states.js) are gathered from the folders by the tests.
//
// `props`: the shell's own values it takes (`store`, `onClean`, `home`, and
// `place` with `onPlace` for a screen whose view "Done" brings back).
// `confirms`: {callback prop: confirmation}, the confirmation a function of
// the callback's arguments, beside the screen that opens it
// (shell/confirmations.js says what it answers).
// `nav`: `place` ("upper", "bottom" or "foot" for the small buttons under
// the list), `label`, `icon`, `activeOn` (the ids it shows as active on,
// itself when absent), `badge` ("trash": the Trash's size), `title`.
import AllCleanScreen from './allclean/Screen.jsx';
import HomeScreen from './home/Screen.jsx';
import OnboardingScreen from './onboarding/Screen.jsx';
import PermissionScreen from './permission/Screen.jsx';
import ScanningScreen from './scanning/Screen.jsx';
import { manualDelete, manualTrash } from '../handPicked.js';
import { trashScreenshots } from './screenshots/confirmations.js';
import { deleteTrashItems } from './trash/confirmations.js';
import { uninstall, uninstallDetailed } from './uninstall/confirmations.js';
import { deferred } from './deferred.js';

// The screens a start can open on or a first scan leads to are in the page's first script; the
// others load after its first frame (see deferred.js).
const AboutScreen = deferred(() => import('./about/Screen.jsx'));
const AiModelsScreen = deferred(() => import('./aimodels/Screen.jsx'));
const CleaningScreen = deferred(() => import('./cleaning/Screen.jsx'));
const DocumentsScreen = deferred(() => import('./documents/Screen.jsx'));
const HistoryScreen = deferred(() => import('./history/Screen.jsx'));
const MenuBarScreen = deferred(() => import('./menubar/Screen.jsx'));
const ReviewScreen = deferred(() => import('./review/Screen.jsx'));
const ScreenshotsScreen = deferred(() => import('./screenshots/Screen.jsx'));
const SettingsScreen = deferred(() => import('./settings/Screen.jsx'));
const SpaceMapScreen = deferred(() => import('./spacemap/Screen.jsx'));
const SystemScreen = deferred(() => import('./system/Screen.jsx'));
const TipsScreen = deferred(() => import('./tips/Screen.jsx'));
const TrashScreen = deferred(() => import('./trash/Screen.jsx'));
const UninstallScreen = deferred(() => import('./uninstall/Screen.jsx'));

const OVERVIEW_ACTIVE_ON = Object.freeze(['home', 'scanning', 'allclean', 'permission', 'onboarding', 'cleaning']);

// An entry of the sidebar's upper list.
const upper = (label, icon, more) => ({ place: 'upper', label, icon, ...more });
// The screens whose clean goes through the shell's clean handler.
const CLEANS = Object.freeze(['store', 'onClean']);
// The hand-picked removals of a screen: to the Trash (as `trash`) or deleted outright.
const REMOVES = (trash) => ({ onTrash: trash, onDelete: manualDelete });

export const SCREEN_ENTRIES = Object.freeze(
  [
    { id: 'onboarding', component: OnboardingScreen, props: ['store'] },
    { id: 'permission', component: PermissionScreen, props: ['store'] },
    { id: 'scanning', component: ScanningScreen, props: ['store'] },
    { id: 'allclean', component: AllCleanScreen, props: ['store'] },
    { id: 'cleaning', component: CleaningScreen, props: ['store'] },
    { id: 'home', component: HomeScreen, props: CLEANS, nav: upper('Overview', 'home', { activeOn: OVERVIEW_ACTIVE_ON }) },
    { id: 'system', component: SystemScreen, props: CLEANS, nav: upper('System Data', 'system') },
    { id: 'review', component: ReviewScreen, props: CLEANS, nav: upper('Review list', 'review') },
    {
      id: 'trash',
      component: TrashScreen,
      props: ['store'],
      confirms: { onDeleteItems: deleteTrashItems },
      nav: upper('Trash', 'trash', { badge: 'trash' }),
    },
    {
      id: 'uninstall',
      component: UninstallScreen,
      props: ['store'],
      confirms: { onUninstall: uninstall, onUninstallDetailed: uninstallDetailed },
      nav: upper('Uninstall apps', 'uninstall'),
    },
    {
      id: 'documents',
      component: DocumentsScreen,
      props: ['store', 'place', 'onPlace'],
      confirms: REMOVES(manualTrash),
      nav: upper('Documents', 'duplicates'),
    },
    {
      id: 'screenshots',
      component: ScreenshotsScreen,
      props: ['store'],
      confirms: REMOVES(trashScreenshots),
      nav: upper('Screenshots', 'photo'),
    },
    { id: 'aimodels', component: AiModelsScreen, props: CLEANS, nav: upper('AI models', 'aimodels') },
    {
      id: 'spacemap',
      component: SpaceMapScreen,
      props: ['store', 'home', 'place', 'onPlace'],
      confirms: { onTrash: manualTrash },
      nav: upper('Space map', 'spacemap'),
    },
    { id: 'menubar', component: MenuBarScreen, props: [], nav: upper('Monitor System Health', 'menubar') },
    { id: 'history', component: HistoryScreen, props: ['home'], nav: { place: 'bottom', label: 'History', icon: 'history' } },
    { id: 'settings', component: SettingsScreen, props: ['store'], nav: { place: 'bottom', label: 'Settings', icon: 'settings' } },
    { id: 'tips', component: TipsScreen, props: ['store'], nav: { place: 'bottom', label: 'Tips & Info', icon: 'tips' } },
    { id: 'about', component: AboutScreen, props: [], nav: { place: 'foot', label: 'About', title: 'About & requirements' } },
  ].map((entry) => Object.freeze(entry)),
);

// The screen an unknown id shows.
export const DEFAULT_SCREEN = 'home';

const byId = new Map(SCREEN_ENTRIES.map((entry) => [entry.id, entry]));

// The entry of a screen id, the overview's for an id no entry has.
export const screenEntry = (id) => byId.get(id) ?? byId.get(DEFAULT_SCREEN);

// The sidebar's entries of one place, in the table's order.
export const navEntries = (place) => SCREEN_ENTRIES.filter((entry) => entry.nav?.place === place);

export const SCREENS = Object.fromEntries(SCREEN_ENTRIES.map((entry) => [entry.id, entry.component]));

// Loads every screen's code that the first frame did not need. What fails to load is asked
// for again when its screen is opened, which then says so if it fails again.
export const preloadScreens = () => Promise.all(SCREEN_ENTRIES.map((entry) => entry.component.preload?.().catch(() => null)));

export const SCREEN_IDS = Object.freeze(Object.keys(SCREENS));
