// The apps using the most memory, each with a Quit button where the native
// side can ask it to quit; until an app's icon is known, its first letter.
import AppIcon from '../components/AppIcon.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import { formatBytes } from '../format.js';
import { centred, grow, row } from '../styles.js';
import { outlined, section } from './styles.js';

function Letter({ name }) {
  return (
    <div style={{ ...centred, width: 24, height: 24, background: 'var(--accent-fill)', color: '#fff', fontSize: 12, fontWeight: 700 }}>
      {name.charAt(0).toUpperCase()}
    </div>
  );
}

// `answered`: the figures have come; an empty list then says so.
export function PanelAppList({ apps, onQuit, answered = true }) {
  if (answered && apps.length === 0) {
    return (
      <div data-testid="panel-no-apps" style={{ padding: '8px 0', fontSize: 12, color: 'var(--text-3)', lineHeight: 1.4 }}>
        No app from your Applications folders is running.
      </div>
    );
  }
  return (
    <div>
      {apps.map((app) => (
        <div key={app.name} data-testid="panel-app" style={{ ...row(10), padding: '6px 0' }}>
          <AppIcon bundle={app.bundle} size={24} radius={6} fallback={<Letter name={app.name} />} />
          <span style={{ ...grow, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontWeight: 500 }}>
            {app.name}
          </span>
          <span style={{ color: 'var(--text-2)', fontSize: 12, flexShrink: 0 }}>{formatBytes(app.mem_bytes)}</span>
          {app.quittable ? (
            <button type="button" aria-label={`Quit ${app.name}`} onClick={() => onQuit(app)} style={outlined}>
              Quit
            </button>
          ) : null}
        </div>
      ))}
    </div>
  );
}

// The list's band: it takes the height left and scrolls when the list is long, reachable
// by keyboard like every scrolling region. `stats`: the last answer, null before the first.
export default function AppList({ stats, onQuit }) {
  return (
    <section
      tabIndex={0}
      aria-labelledby="panel-apps-heading"
      style={{ ...section, flex: 1, minHeight: 0, overflowY: 'auto', paddingTop: 12 }}
    >
      <SectionLabel as="h2" id="panel-apps-heading" style={{ marginBottom: 4 }}>
        Using the most memory
      </SectionLabel>
      <PanelAppList apps={stats?.top_apps ?? []} onQuit={onQuit} answered={stats !== null} />
    </section>
  );
}
