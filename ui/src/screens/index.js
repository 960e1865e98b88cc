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
import AboutScreen from './about/Screen.jsx';
import AiModelsScreen from './aimodels/Screen.jsx';
import CleaningScreen from './cleaning/Screen.jsx';
import DocumentsScreen from './documents/Screen.jsx';
import HistoryScreen from './history/Screen.jsx';
import HomeScreen from './home/Screen.jsx';
import MenuBarScreen from './menubar/Screen.jsx';
import ReviewScreen from './review/Screen.jsx';
import AllCleanScreen from './allclean/Screen.jsx';
import OnboardingScreen from './onboarding/Screen.jsx';
import PermissionScreen from './permission/Screen.jsx';
import ScanningScreen from './scanning/Screen.jsx';
import ScreenshotsScreen from './screenshots/Screen.jsx';
import SettingsScreen from './settings/Screen.jsx';
import SpaceMapScreen from './spacemap/Screen.jsx';
import SystemScreen from './system/Screen.jsx';
import TipsScreen from './tips/Screen.jsx';
import TrashScreen from './trash/Screen.jsx';
import UninstallScreen from './uninstall/Screen.jsx';
import { manualDelete, manualTrash } from '../handPicked.js';
import { trashScreenshots } from './screenshots/confirmations.js';
import { deleteTrashItems } from './trash/confirmations.js';
import { uninstall, uninstallDetailed } from './uninstall/confirmations.js';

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

export const SCREEN_IDS = Object.freeze(Object.keys(SCREENS));
