// The onboarding's second page: why Full Disk Access matters, with and
// without it, and the way on to the scan.
import Icon from '../../components/Icon.jsx';
import IconTile from '../../components/IconTile.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import { card, grow, primaryButton, quietButton, row, type } from '../../styles.js';
import PageDots from './PageDots.jsx';

function AccessCard({ label, labelColor, big, text, background = card.background }) {
  return (
    <div style={{ ...card, ...grow, padding: '18px 18px 20px', background }}>
      <SectionLabel look="spaced" style={{ color: labelColor }}>
        {label}
      </SectionLabel>
      <div style={{ fontSize: 22, fontWeight: 700, marginTop: 8, letterSpacing: '-0.01em' }}>{big}</div>
      <div style={{ ...type.secondary, marginTop: 6, lineHeight: 1.45 }}>{text}</div>
    </div>
  );
}

export default function AccessPage({ onGrant, onBack }) {
  return (
    <div style={{ width: '100%', maxWidth: 600, animation: 'vl-fade 0.3s ease-out' }}>
      <IconTile name="lock" size={60} radius={16} color="var(--accent)" background="var(--accent-soft)" />
      <h1 style={{ fontSize: 28, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 22 }}>Give Quvel Full Disk Access</h1>
      <p style={{ fontSize: 15, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.5 }}>
        {'macOS keeps caches, other-volume data and the mysterious '}
        {'"System Data"'}
        {
          " behind a permission wall. Without it, Quvel can only see a fraction of what's safe to free. It's a one-time switch you can revoke anytime."
        }
      </p>
      <div style={{ ...row(12), marginTop: 22 }}>
        <AccessCard label="Without access" labelColor="var(--text-3)" big="A fraction" text="Only your own app caches are visible." />
        <Icon name="arrow" size={20} color="var(--text-3)" />
        <AccessCard
          label="With access"
          labelColor="var(--green-text)"
          big="Everything safe"
          text="Space you can free, with System Data broken down and named."
          background="linear-gradient(135deg, var(--green-soft), transparent)"
        />
      </div>
      <PageDots page={2} />
      <div style={row(18)}>
        <button type="button" style={primaryButton} onClick={onGrant}>
          Grant Access &amp; scan
        </button>
        <button type="button" style={{ ...quietButton, fontSize: 14 }} onClick={onBack}>
          Back
        </button>
      </div>
      <div style={{ display: 'flex', gap: 8, alignItems: 'flex-start', marginTop: 26, color: 'var(--text-3)' }}>
        <Icon name="info" size={15} style={{ marginTop: 1 }} />
        <p style={{ fontSize: 12, lineHeight: 1.5 }}>
          Quvel is a cleaner, not an antivirus. macOS already includes XProtect &amp; Gatekeeper. Everything runs on your
          Mac; no data ever leaves it.
        </p>
      </div>
    </div>
  );
}
