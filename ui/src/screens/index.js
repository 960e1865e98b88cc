// The main window's screens by id. Screens not built yet are placeholders.
import AiModelsScreen from './AiModelsScreen.jsx';
import CleaningScreen from './CleaningScreen.jsx';
import DocumentsScreen from './DocumentsScreen.jsx';
import HistoryScreen from './HistoryScreen.jsx';
import HomeScreen from './HomeScreen.jsx';
import { placeholder } from './Placeholder.jsx';
import ReviewScreen from './ReviewScreen.jsx';
import { AllCleanScreen, OnboardingScreen, PermissionScreen, ScanningScreen } from './ScanFlow.jsx';
import ScreenshotsScreen from './ScreenshotsScreen.jsx';
import SpaceMapScreen from './SpaceMapScreen.jsx';
import TrashScreen from './TrashScreen.jsx';

export const SCREENS = {
  onboarding: OnboardingScreen,
  permission: PermissionScreen,
  scanning: ScanningScreen,
  allclean: AllCleanScreen,
  review: ReviewScreen,
  cleaning: CleaningScreen,
  history: HistoryScreen,
  trash: TrashScreen,
  system: placeholder('System Data'),
  uninstall: placeholder('Uninstall apps'),
  documents: DocumentsScreen,
  screenshots: ScreenshotsScreen,
  spacemap: SpaceMapScreen,
  aimodels: AiModelsScreen,
  menubar: placeholder('Monitor System Health'),
  settings: placeholder('Settings'),
  tips: placeholder('Tips & Info'),
  about: placeholder('About'),
  home: HomeScreen,
};

export const SCREEN_IDS = Object.freeze(Object.keys(SCREENS));
