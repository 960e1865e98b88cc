// Whether Full Disk Access is granted, and the way to System Settings when not.
import { smallFilledButton, toned } from '../../styles.js';
import { SettingRow } from './Section.jsx';

export default function AccessRow({ granted, onOpen }) {
  const desc =
    granted === null
      ? 'Checking…'
      : granted
        ? 'Granted. Quvel can see caches, Trash and System Data. Revoke anytime in System Settings.'
        : 'Not granted. Some categories (Trash, System Data) stay hidden until you allow it.';
  let action = null;
  if (granted === true) {
    action = (
      <span style={{ ...toned('green'), fontSize: 12.5, fontWeight: 600, padding: '4px 10px', borderRadius: 8 }}>
        ✓ Granted
      </span>
    );
  } else if (granted === false) {
    action = (
      <button type="button" onClick={onOpen} style={smallFilledButton()}>
        Open System Settings
      </button>
    );
  }
  return <SettingRow title="Full Disk Access" desc={desc} action={action} />;
}

