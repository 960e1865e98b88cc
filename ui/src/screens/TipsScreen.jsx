// Tips & Info: what keeps a Mac healthy, including what macOS already does by
// itself, so the user can tell where Quvel helps and where nothing needs doing.
import InfoNote from '../components/InfoNote.jsx';
import { card, linkButton, screenSubtitle, screenTitle } from '../styles.js';
import { dot, pageFrame } from './common.js';

export const TIP_SECTIONS = Object.freeze([
  {
    title: 'What macOS already does for you',
    items: [
      {
        heading: 'Memory',
        body: 'macOS manages RAM automatically with compression and swap. It rarely needs manual “cleaning,” which is why Quvel only helps when pressure is genuinely high.',
      },
      {
        heading: 'Malware',
        body: 'macOS includes built-in protection. XProtect, Gatekeeper and the Malware Removal Tool run quietly in the background, which is why Quvel is a cleaner and not an antivirus.',
      },
      {
        heading: 'Storage',
        body: 'macOS offers Optimized Storage, but it cannot safely reach caches, dev junk, snapshots or the hidden “System Data.” That is the gap Quvel fills.',
        link: 'Run a Smart Scan',
      },
    ],
  },
  {
    title: 'Keep your battery healthy',
    items: [
      { body: 'Enable Optimized Battery Charging; avoid constant 100% or full drains.' },
      { body: 'Keep macOS updated; check Battery Health in Settings.' },
      { body: 'Reduce background apps and login items that drain power.' },
      { body: 'Lower brightness or use Low Power Mode on the go.' },
    ],
  },
  {
    title: 'Keep your Mac in good shape',
    items: [
      { body: 'Restart occasionally. It clears memory and refreshes services better than any RAM cleaner.' },
      { body: 'Keep ~10–15% of your drive free for smooth performance.', link: 'Open Smart Scan' },
      { body: 'Review login items and background processes.' },
      { body: "Run Quvel's safe clean periodically. Monthly is plenty for most people." },
    ],
  },
]);

export default function TipsScreen({ store }) {
  return (
    <div style={pageFrame}>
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
              <div
                key={item.body}
                data-testid="tip"
                style={{ display: 'flex', gap: 12, padding: '12px 0', borderTop: i === 0 ? 'none' : '1px solid var(--sep)' }}
              >
                <span style={{ ...dot(6, 'var(--green)'), marginTop: 7 }} />
                <div style={{ flex: 1, minWidth: 0 }}>
                  <p style={{ fontSize: 13.5, color: 'var(--text-2)', lineHeight: 1.5 }}>
                    {item.heading ? <strong style={{ color: 'var(--text-1)' }}>{`${item.heading} · `}</strong> : null}
                    {item.body}
                  </p>
                  {item.link ? (
                    <button type="button" onClick={() => store.go('home')} style={{ ...linkButton, padding: 0, marginTop: 6 }}>
                      {`${item.link} →`}
                    </button>
                  ) : null}
                </div>
              </div>
            ))}
          </section>
        ))}
        <InfoNote icon="info">
          Quvel is a cleaner, not an antivirus, and it will never invent urgency to sell you something. If your Mac is fine,
          we&apos;ll tell you it&apos;s fine.
        </InfoNote>
      </div>
    </div>
  );
}
