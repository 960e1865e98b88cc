// The notice that Full Disk Access is off: what stays hidden without it, the
// way to System Settings, and a limited scan without it.
import IconTile from '../../components/IconTile.jsx';
import { card, listRow, primaryButton, quietButton, tintedNote, type } from '../../styles.js';
import { centredColumn, centredPage, dot } from '../common.js';
import { HIDDEN_WITHOUT_ACCESS } from './model.js';
import { usePermission } from './usePermission.js';

export default function PermissionScreen({ store }) {
  const permission = usePermission(store);
  return (
    <div style={centredPage}>
      <div style={centredColumn(540)}>
        <IconTile name="lock" size={56} radius={16} color="var(--amber-text)" background="var(--amber-soft)" />
        <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 20 }}>Full Disk Access is off</h1>
        <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.45 }}>
          Quvel can still scan your own app caches, but these need permission to see:
        </p>
        <div style={{ ...card, width: '100%', marginTop: 20, textAlign: 'start' }} data-testid="hidden-kinds">
          {HIDDEN_WITHOUT_ACCESS.map((kind, i) => (
            <div key={kind} style={listRow(i === 0, '13px 16px')}>
              <span style={dot(8, 'var(--amber)')} />
              <span style={{ flex: 1, fontSize: 14 }}>{kind}</span>
              <span style={type.label}>hidden</span>
            </div>
          ))}
        </div>
        {permission.help ? (
          <div role="note" style={{ ...tintedNote('amber'), marginTop: 16, padding: '14px 16px', textAlign: 'start' }}>
            <strong style={{ display: 'block', marginBottom: 4 }}>Already switched it on and still seeing this?</strong>
            {
              'macOS ties the permission to the exact copy of Quvel that was in the list. If Quvel was updated, moved, or reinstalled, the old entry no longer matches and the switch has no effect. In System Settings, select Quvel and remove it with the \u2212 button, add this copy again with +, then quit Quvel and open it again.'
            }
          </div>
        ) : null}
        <button type="button" style={{ ...primaryButton, marginTop: 24 }} onClick={permission.openSettings}>
          Open System Settings
        </button>
        <button type="button" style={{ ...quietButton, fontSize: 13.5, marginTop: 14 }} onClick={permission.limited}>
          Continue with limited scan
        </button>
      </div>
    </div>
  );
}
