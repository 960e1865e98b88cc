// About Quvel: name and version, whether a newer version is out (checked each
// time the screen opens, whatever the automatic-check setting says), the
// system requirements and what the program sends over the network.
import IconTile from '../../components/IconTile.jsx';
import InfoNote from '../../components/InfoNote.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import { SITE_HOST } from '../../config.js';
import { card, type } from '../../styles.js';
import { SYSTEM_REQUIREMENTS } from './model.js';
import UpdateState from './UpdateState.jsx';
import { useAbout } from './useAbout.js';

function Requirement({ title, detail }) {
  return (
    <div data-testid="requirement" style={{ display: 'flex', gap: 12, alignItems: 'flex-start', padding: '10px 0' }}>
      <IconTile name="smallcheck" size={20} radius="50%" iconSize={14} stroke={2.2} color="var(--green)" background="var(--green-soft)" style={{ marginTop: 1 }} />
      <div>
        <div style={{ fontSize: 14, fontWeight: 600 }}>{title}</div>
        <div style={{ ...type.detail, marginTop: 2 }}>{detail}</div>
      </div>
    </div>
  );
}

export default function AboutScreen() {
  const about = useAbout();
  return (
    <ScreenFrame>
      <div style={{ maxWidth: 720 }}>
        <div style={{ display: 'flex', alignItems: 'flex-start', gap: 16 }}>
          <IconTile name="logo" size={60} radius={15} iconSize={30} stroke={2} color="#fff" background="linear-gradient(160deg, var(--accent), var(--green))" />
          <div>
            <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em' }}>Quvel</h1>
            <p data-testid="about-version" style={{ ...type.secondary, marginTop: 3 }}>
              {`Version ${about.version} · universal binary`}
            </p>
          </div>
          <UpdateState info={about.info} state={about.state} install={about.install} openDownload={about.openDownload} />
        </div>

        <section style={{ ...card, marginTop: 28, padding: '18px 20px' }}>
          <SectionLabel as="h2" look="large" style={{ letterSpacing: '0.05em', marginBottom: 6 }}>
            System requirements
          </SectionLabel>
          {SYSTEM_REQUIREMENTS.map((r) => (
            <Requirement key={r.title} title={r.title} detail={r.detail} />
          ))}
        </section>

        <InfoNote icon="lock" data-testid="about-note">
          <strong>Works offline.</strong>{' '}
          {`Quvel goes online for one thing only: asking ${SITE_HOST} whether a newer version exists, and you can switch that off in Settings.`}{' '}
          There is no telemetry, and nothing else ever leaves your Mac. Quvel is a cleaner, not an antivirus; macOS already
          includes XProtect &amp; Gatekeeper.
        </InfoNote>
      </div>
    </ScreenFrame>
  );
}
