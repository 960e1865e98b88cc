// The File Browser tab: the way to the space map, which already browses
// every folder.
import { card, linkButton } from '../../styles.js';

export default function BrowserCard({ onOpen }) {
  return (
    <div style={{ ...card, marginTop: 18, padding: '20px 22px', fontSize: 14, lineHeight: 1.5 }}>
      <div>
        Browse every folder on this Mac, including external drives, in the{' '}
        <button type="button" style={{ ...linkButton, fontSize: 14, padding: 0 }} onClick={onOpen}>
          Space map →
        </button>
      </div>
      <div style={{ color: 'var(--text-3)', fontSize: 13, marginTop: 6 }}>
        It already does exactly this, with folder sizes and a safety lock on anything macOS needs, so Documents links to
        it rather than shipping a second browser.
      </div>
    </div>
  );
}
