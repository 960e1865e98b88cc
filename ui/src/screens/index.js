// The main window's screens by id. Screens not built yet are placeholders.
import CleaningScreen from './CleaningScreen.jsx';
import HomeScreen from './HomeScreen.jsx';
import { placeholder } from './Placeholder.jsx';
import { OnboardingScreen, PermissionScreen } from './ScanFlow.jsx';

export const SCREENS = {
  onboarding: OnboardingScreen,
  permission: PermissionScreen,
  scanning: placeholder('Scanning your Mac…'),
  allclean: placeholder("You're all clean"),
  review: placeholder('Review what gets removed'),
  cleaning: CleaningScreen,
  history: placeholder('History'),
  trash: placeholder('Trash'),
  system: placeholder('System Data'),
  uninstall: placeholder('Uninstall apps'),
  documents: placeholder('Documents'),
  screenshots: placeholder('Screenshots'),
  spacemap: placeholder('Space map'),
  aimodels: placeholder('AI models'),
  menubar: placeholder('Monitor System Health'),
  settings: placeholder('Settings'),
  tips: placeholder('Tips & Info'),
  about: placeholder('About'),
  home: HomeScreen,
};

export const SCREEN_IDS = Object.freeze(Object.keys(SCREENS));
