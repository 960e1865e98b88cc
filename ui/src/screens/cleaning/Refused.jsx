// A start the native side refused: its sentence, unchanged, and the way back.
import IconTile from '../../components/IconTile.jsx';
import { primaryButton } from '../../styles.js';
import { centredColumn } from '../common.js';

export default function Refused({ sentence, onBack }) {
  return (
    <div style={centredColumn(480)} data-testid="clean-refused">
      <IconTile name="warn" size={88} radius={44} iconSize={42} color="var(--amber-text)" background="var(--amber-soft)" />
      <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 22 }}>The clean did not start</h1>
      <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.45 }}>{sentence}</p>
      <p style={{ fontSize: 13, color: 'var(--text-3)', marginTop: 6 }}>Nothing was removed.</p>
      <button type="button" style={{ ...primaryButton, marginTop: 24 }} onClick={onBack}>
        Back
      </button>
    </div>
  );
}
