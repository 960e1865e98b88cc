// The panel's head: the brand, and the buttons that open the main window and,
// on the panel window's own page, close the panel.
import BrandMark from '../components/BrandMark.jsx';
import { centred, grow, row, type } from '../styles.js';
import { outlined, section } from './styles.js';

export default function Header({ closable, onOpen, onClose }) {
  return (
    <header style={{ ...section, ...row(10) }}>
      <BrandMark size={30} />
      <div style={grow}>
        <h1 style={{ fontSize: 14, fontWeight: 700 }}>Quvel</h1>
        <div style={type.caption}>Free space and memory</div>
      </div>
      <button type="button" title="Open Quvel" onClick={onOpen} style={outlined}>
        Open
      </button>
      {closable ? (
        <button
          type="button"
          title="Close"
          aria-label="Close"
          onClick={onClose}
          style={{ ...outlined, ...centred, width: 26, height: 26, padding: 0 }}
        >
          ✕
        </button>
      ) : null}
    </header>
  );
}
