// One numbered step of a health card: a circle with its number (a check once
// done), the title with its detail under it, and the step's action.
import { centred, row, type } from '../styles.js';

export default function HealthStep({ marker, done, title, detail, action }) {
  return (
    <div data-testid="health-step" style={{ ...row(12), flexWrap: 'wrap', padding: '12px 0' }}>
      <div
        aria-hidden="true"
        style={{
          ...centred,
          width: 22,
          height: 22,
          borderRadius: '50%',
          flexShrink: 0,
          fontSize: 11.5,
          fontWeight: 700,
          background: done ? 'var(--green-fill)' : 'var(--track)',
          color: done ? '#fff' : 'var(--text-2)',
        }}
      >
        {done ? '✓' : marker}
      </div>
      <div style={{ flex: '1 1 240px', minWidth: 0 }}>
        <div style={{ fontSize: 13.5, fontWeight: 600 }}>{title}</div>
        <div style={{ ...type.note, lineHeight: 1.45, marginTop: 2 }}>{detail}</div>
      </div>
      {action ? <div style={{ flexShrink: 0 }}>{action}</div> : null}
    </div>
  );
}
