// The onboarding's first page: the brand and what Quvel does.
import BrandMark from '../../components/BrandMark.jsx';
import { primaryButton } from '../../styles.js';
import { centredColumn } from '../common.js';
import PageDots from './PageDots.jsx';

export default function WelcomePage({ onNext }) {
  return (
    <div style={centredColumn(600)}>
      <BrandMark size={72} />
      <h1 style={{ fontSize: 32, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 26 }}>Welcome to Quvel</h1>
      <p style={{ fontSize: 17, color: 'var(--text-2)', maxWidth: 460, marginTop: 12, lineHeight: 1.45 }}>
        Quvel finds space you can safely free, and anything risky is reversible.
      </p>
      <PageDots page={1} />
      <button type="button" style={primaryButton} onClick={onNext}>
        Get started
      </button>
    </div>
  );
}
