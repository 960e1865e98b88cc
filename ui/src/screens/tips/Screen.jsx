// Tips & Info: what keeps a Mac healthy, including what macOS already does by
// itself, so the user can tell where Quvel helps and where nothing needs doing.
import InfoNote from '../../components/InfoNote.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { card, grow, linkButton, screenSubtitle, screenTitle } from '../../styles.js';
import { dot } from '../common.js';
import { TIP_SECTIONS } from './model.js';

function Tip({ item, first, onLink }) {
  return (
    <div data-testid="tip" style={{ display: 'flex', gap: 12, padding: '12px 0', borderTop: first ? 'none' : '1px solid var(--sep)' }}>
      <span style={{ ...dot(6, 'var(--green)'), marginTop: 7 }} />
      <div style={grow}>
        <p style={{ fontSize: 13.5, color: 'var(--text-2)', lineHeight: 1.5 }}>
          {item.heading ? <strong style={{ color: 'var(--text-1)' }}>{`${item.heading} · `}</strong> : null}
          {item.body}
        </p>
        {item.link ? (
          <button type="button" onClick={onLink} style={{ ...linkButton, padding: 0, marginTop: 6 }}>
            {`${item.link} →`}
          </button>
        ) : null}
      </div>
    </div>
  );
}

export default function TipsScreen({ store }) {
  return (
    <ScreenFrame>
      <div style={{ maxWidth: 760 }}>
        <h1 style={screenTitle}>Tips &amp; Info</h1>
        <p style={{ ...screenSubtitle, maxWidth: 580 }}>
          What actually keeps a Mac healthy, including the parts macOS already handles by itself, so you can tell where Quvel
          helps and where nothing needs doing.
        </p>
        {TIP_SECTIONS.map((section, n) => (
          <section key={section.title} style={{ ...card, marginTop: n === 0 ? 24 : 16, padding: '16px 20px 6px' }}>
            <h2 style={{ fontSize: 16, fontWeight: 700, paddingBottom: 12, borderBottom: '1px solid var(--sep)' }}>{section.title}</h2>
            {section.items.map((item, i) => (
              <Tip key={item.body} item={item} first={i === 0} onLink={() => store.go('home')} />
            ))}
          </section>
        ))}
        <InfoNote icon="info">
          Quvel is a cleaner, not an antivirus, and it will never invent urgency to sell you something. If your Mac is fine,
          we&apos;ll tell you it&apos;s fine.
        </InfoNote>
      </div>
    </ScreenFrame>
  );
}
