// The settings screen's building blocks: a section card with its heading
// (and a value beside it), a row of a title, its description and its action,
// and the sentence of a change that was not stored.
import SectionLabel from '../../components/SectionLabel.jsx';
import { card, grow, row, smallButton, type } from '../../styles.js';

// The small outlined button of a row; also the look of the support link.
export const smallOutlined = { ...smallButton, textDecoration: 'none' };

function SectionHeader({ label, value }) {
  return (
    <div style={{ display: 'flex', alignItems: 'baseline', gap: 12, marginBottom: 12 }}>
      <SectionLabel as="h2" look="large" style={{ flex: 1 }}>
        {label}
      </SectionLabel>
      {value ? (
        <span data-testid="section-value" style={{ ...type.label, fontVariantNumeric: 'tabular-nums' }}>
          {value}
        </span>
      ) : null}
    </div>
  );
}

export default function Section({ label, value, children }) {
  return (
    <section aria-label={label} style={{ ...card, marginTop: 22, padding: '16px 20px 6px' }}>
      <SectionHeader label={label} value={value} />
      {children}
    </section>
  );
}

export function SettingRow({ title, desc, action }) {
  return (
    <div style={{ ...row(16), padding: '13px 0', borderTop: '1px solid var(--sep)' }}>
      <div style={grow}>
        <div style={{ fontSize: 14.5, fontWeight: 500 }}>{title}</div>
        {desc ? <div style={{ ...type.detail, marginTop: 3, lineHeight: 1.45 }}>{desc}</div> : null}
      </div>
      {action ? <div style={{ flexShrink: 0 }}>{action}</div> : null}
    </div>
  );
}

// Why the last change of this section was not stored, while it is the last.
export function Refusal({ refusal, where }) {
  if (!refusal || refusal.where !== where) return null;
  return (
    <p role="alert" data-testid="settings-refusal" style={{ fontSize: 13, fontWeight: 600, color: 'var(--amber-text)', margin: '10px 0' }}>
      {refusal.text}
    </p>
  );
}

