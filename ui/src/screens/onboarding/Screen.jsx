// The first start: a welcome page, then why Full Disk Access matters and the
// way on to the first scan.
import { centredPage } from '../common.js';
import AccessPage from './AccessPage.jsx';
import { useOnboarding } from './useOnboarding.js';
import WelcomePage from './WelcomePage.jsx';

export default function OnboardingScreen({ store }) {
  const onboarding = useOnboarding(store);
  return (
    <div style={centredPage}>
      {store.s.onboardStep === 2 ? (
        <AccessPage onGrant={onboarding.grant} onBack={onboarding.back} />
      ) : (
        <WelcomePage onNext={onboarding.next} />
      )}
    </div>
  );
}
