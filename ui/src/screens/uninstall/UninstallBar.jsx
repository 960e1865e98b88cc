// The uninstaller's foot bar while apps are ticked: how many and how large
// with their leftovers, and "Uninstall Selected".
import Icon from '../../components/Icon.jsx';
import SelectionFooter from '../../components/SelectionFooter.jsx';
import { formatBytes } from '../../format.js';
import { filled, row } from '../../styles.js';
import { plural } from '../common.js';
import { appsTotal } from './model.js';

export default function UninstallBar({ apps, onUninstall }) {
  const total = appsTotal(apps);
  return (
    <SelectionFooter
      data-testid="uninstall-bar"
      style={{ background: 'var(--bg-window)' }}
      caption="Will move to Trash"
      summary={`${apps.length} app${plural(apps.length)} · ${formatBytes(total)} incl. leftovers`}
      summaryProps={{ style: { fontSize: 16 } }}
    >
      <button
        type="button"
        onClick={() => onUninstall(apps)}
        style={{
          ...row(8),
          padding: '11px 20px',
          borderRadius: 10,
          fontSize: 14,
          fontWeight: 600,
          ...filled(true, 'var(--red)'),
        }}
      >
        <Icon name="trash" size={16} color="#fff" />
        {`Uninstall Selected (${apps.length})`}
      </button>
    </SelectionFooter>
  );
}
