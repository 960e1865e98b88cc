// The Trash screen's card of the automatic-emptying delay, and why the last
// choice was not stored.
import AutoEmptyPicker from '../../components/AutoEmptyPicker.jsx';
import { card, type } from '../../styles.js';

export default function AutoEmptyCard({ settings, refusal, onChange }) {
  return (
    <div style={{ ...card, marginTop: 22, padding: '18px 18px 20px' }} data-testid="auto-empty">
      <div style={{ fontSize: 15, fontWeight: 600 }}>Auto-empty Trash</div>
      <p style={{ ...type.secondary, marginTop: 6, marginBottom: 14, lineHeight: 1.5 }}>
        Off by default. Turning this on makes reclaimed space permanent automatically after the chosen wait, and it
        cannot be undone afterward. Same setting as Settings → Trash &amp; Safety.
      </p>
      <AutoEmptyPicker value={settings.auto_empty_days} onChange={onChange} />
      {refusal ? (
        <p role="alert" style={{ fontSize: 13, fontWeight: 600, color: 'var(--amber-text)', marginTop: 10 }}>
          {refusal}
        </p>
      ) : null}
    </div>
  );
}
