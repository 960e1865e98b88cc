// About Quvel: name and version, whether a newer version is out (checked each
// time the screen opens, whatever the automatic-check setting says), the
// system requirements and what the program sends over the network.
import { api } from '../api.js';
import Icon from '../components/Icon.jsx';
import InfoNote from '../components/InfoNote.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { SITE_HOST } from '../config.js';
import { card, linkButton } from '../styles.js';
import { downloadFraction, useUpdater } from '../update/useUpdater.js';
import { dot, ignore, pageFrame } from './common.js';

export const SYSTEM_REQUIREMENTS = Object.freeze([
  { title: 'macOS 12 Monterey or later', detail: 'Built for the latest, compatible back to Monterey.' },
  { title: 'Apple Silicon & Intel', detail: 'Universal binary, native on M1 or newer and on Intel Macs.' },
  { title: '4 GB RAM minimum', detail: '8 GB recommended for large scans.' },
  { title: '~100 MB free disk space', detail: 'The whole app footprint.' },
  { title: 'Full Disk Access', detail: 'Required to scan caches, other-user data and System Data.' },
  { title: 'Administrator privileges', detail: 'Needed only for certain system-level cleanups.' },
]);

function UpdateLine({ state, info }) {
  if (state.phase === 'downloading') {
    const fraction = downloadFraction(state);
    return `Downloading… ${fraction === null ? '' : `${Math.round(fraction * 100)}%`}`;
  }
  if (state.phase === 'ready') return 'Quit Quvel, then drag it onto Applications.';
  if (state.phase === 'error') return state.message;
  if (!info) return 'Universal binary, Intel and Apple Silicon';
  return info.newer ? '' : `Checked against ${SITE_HOST}`;
}

function UpdateState({ info, state, install }) {
  const newer = info?.newer === true;
  const [text, color, background] = newer
    ? [`Quvel ${String(info.latest ?? '')} is out`, 'var(--accent-text)', 'var(--accent-soft)']
    : [info ? 'Up to date' : 'Universal build', 'var(--green-text)', 'var(--green-soft)'];
  return (
    <div style={{ marginInlineStart: 'auto', display: 'flex', flexDirection: 'column', alignItems: 'flex-end', gap: 6 }}>
      <span
        data-testid="update-pill"
        style={{
          display: 'inline-flex',
          alignItems: 'center',
          gap: 7,
          padding: '5px 12px',
          borderRadius: 20,
          background,
          color,
          fontSize: 12.5,
          fontWeight: 600,
        }}
      >
        <span style={dot(7, newer ? 'var(--accent)' : 'var(--green)')} />
        {text}
      </span>
      <span data-testid="update-line" style={{ fontSize: 12, color: 'var(--text-3)', textAlign: 'end', maxWidth: 300 }}>
        <UpdateLine state={state} info={info} />
      </span>
      {state.phase === 'idle' && newer ? (
        info.can_install ? (
          <button type="button" onClick={install} style={{ ...linkButton, padding: 0, fontWeight: 600 }}>
            Install it →
          </button>
        ) : (
          <button type="button" onClick={() => api.openPage('download').catch(ignore)} style={{ ...linkButton, padding: 0, fontWeight: 600 }}>
            Download it →
          </button>
        )
      ) : null}
    </div>
  );
}

export default function AboutScreen() {
  // Asked each time the screen opens; a failed check is ignored.
  const device = useLatestAnswer(() => api.deviceInfo()).value;
  const info = useLatestAnswer(() => api.checkUpdate()).value ?? null;
  const { state, install } = useUpdater();
  const version = typeof device?.app_version === 'string' && device.app_version !== '' ? device.app_version : '…';
  return (
    <div style={pageFrame}>
      <div style={{ maxWidth: 720 }}>
        <div style={{ display: 'flex', alignItems: 'flex-start', gap: 16 }}>
          <div
            aria-hidden="true"
            style={{
              width: 60,
              height: 60,
              borderRadius: 15,
              background: 'linear-gradient(160deg, var(--accent), var(--green))',
              color: '#fff',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              flexShrink: 0,
            }}
          >
            <Icon name="logo" size={30} stroke={2} />
          </div>
          <div>
            <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em' }}>Quvel</h1>
            <p data-testid="about-version" style={{ fontSize: 13, color: 'var(--text-2)', marginTop: 3 }}>
              {`Version ${version} · universal binary`}
            </p>
          </div>
          <UpdateState info={info} state={state} install={install} />
        </div>

        <section style={{ ...card, marginTop: 28, padding: '18px 20px' }}>
          <SectionLabel as="h2" look="large" style={{ letterSpacing: '0.05em', marginBottom: 6 }}>
            System requirements
          </SectionLabel>
          {SYSTEM_REQUIREMENTS.map((r) => (
            <div key={r.title} data-testid="requirement" style={{ display: 'flex', gap: 12, alignItems: 'flex-start', padding: '10px 0' }}>
              <span
                aria-hidden="true"
                style={{
                  width: 20,
                  height: 20,
                  borderRadius: '50%',
                  background: 'var(--green-soft)',
                  color: 'var(--green)',
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'center',
                  flexShrink: 0,
                  marginTop: 1,
                }}
              >
                <Icon name="smallcheck" size={14} stroke={2.2} />
              </span>
              <div>
                <div style={{ fontSize: 14, fontWeight: 600 }}>{r.title}</div>
                <div style={{ fontSize: 12.5, color: 'var(--text-2)', marginTop: 2 }}>{r.detail}</div>
              </div>
            </div>
          ))}
        </section>

        <InfoNote icon="lock" data-testid="about-note">
          <strong>Works offline.</strong>{' '}
          {`Quvel goes online for one thing only: asking ${SITE_HOST} whether a newer version exists, and you can switch that off in Settings.`}{' '}
          There is no telemetry, and nothing else ever leaves your Mac. Quvel is a cleaner, not an antivirus; macOS already
          includes XProtect &amp; Gatekeeper.
        </InfoNote>
      </div>
    </div>
  );
}
