import { primaryButton, secondaryButton } from '../styles.js';
import Placeholder from './Placeholder.jsx';

// The first start must still lead somewhere: without the sidebar, onboarding
// is the only way on.
export function OnboardingScreen({ store }) {
  return (
    <Placeholder title="Welcome to Quvel">
      <button type="button" style={primaryButton} onClick={() => store.finishOnboarding()}>
        Get started
      </button>
    </Placeholder>
  );
}

export function PermissionScreen({ store }) {
  return (
    <Placeholder title="Full Disk Access is off">
      <button type="button" style={secondaryButton} onClick={() => store.startLimitedScan()}>
        Continue with limited scan
      </button>
    </Placeholder>
  );
}
