// The main window's screens by id.
import AboutScreen from './AboutScreen.jsx';
import AiModelsScreen from './AiModelsScreen.jsx';
import CleaningScreen from './CleaningScreen.jsx';
import DocumentsScreen from './DocumentsScreen.jsx';
import HistoryScreen from './HistoryScreen.jsx';
import HomeScreen from './HomeScreen.jsx';
import MenuBarScreen from './MenuBarScreen.jsx';
import ReviewScreen from './ReviewScreen.jsx';
import { AllCleanScreen, OnboardingScreen, PermissionScreen, ScanningScreen } from './ScanFlow.jsx';
import ScreenshotsScreen from './ScreenshotsScreen.jsx';
import SettingsScreen from './SettingsScreen.jsx';
import SpaceMapScreen from './SpaceMapScreen.jsx';
import SystemScreen from './SystemScreen.jsx';
import TipsScreen from './TipsScreen.jsx';
import TrashScreen from './TrashScreen.jsx';
import UninstallScreen from './UninstallScreen.jsx';

export const SCREENS = {
  onboarding: OnboardingScreen,
  permission: PermissionScreen,
  scanning: ScanningScreen,
  allclean: AllCleanScreen,
  review: ReviewScreen,
  cleaning: CleaningScreen,
  history: HistoryScreen,
  trash: TrashScreen,
  system: SystemScreen,
  uninstall: UninstallScreen,
  documents: DocumentsScreen,
  screenshots: ScreenshotsScreen,
  spacemap: SpaceMapScreen,
  aimodels: AiModelsScreen,
  menubar: MenuBarScreen,
  settings: SettingsScreen,
  tips: TipsScreen,
  about: AboutScreen,
  home: HomeScreen,
};

export const SCREEN_IDS = Object.freeze(Object.keys(SCREENS));
