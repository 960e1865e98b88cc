// The panel's foot: freeing inactive memory, what that is for, and the way to
// Activity Monitor.
import { linkButton } from '../styles.js';

const freeButton = {
  width: '100%',
  padding: '9px 0',
  borderRadius: 10,
  border: '1px solid var(--sep-strong)',
  background: 'var(--hover)',
  boxShadow: '0 1px 2px rgba(0, 0, 0, 0.06)',
  fontSize: 13,
  fontWeight: 600,
  cursor: 'pointer',
};

export default function MemoryFooter({ onFreeMemory, onActivityMonitor }) {
  return (
    <footer style={{ padding: '12px 16px 12px', textAlign: 'center' }}>
      <button type="button" onClick={onFreeMemory} style={freeButton}>
        Free inactive memory
      </button>
      <div style={{ fontSize: 11, color: 'var(--text-3)', marginTop: 7, lineHeight: 1.4 }}>
        Optional. macOS manages memory itself; free it only when pressure is high.
      </div>
      <button type="button" onClick={onActivityMonitor} style={{ ...linkButton, marginTop: 6, fontWeight: 600 }}>
        Open Activity Monitor
      </button>
    </footer>
  );
}
