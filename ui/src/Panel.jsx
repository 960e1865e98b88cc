// The menu-bar panel: CPU, memory and disk at a glance, the apps using the
// most memory, a one-click clean of green items and freeing inactive memory.
// It stays loaded while hidden and keeps nothing beyond what it shows.
import AppIcon from './components/AppIcon.jsx';
import BrandMark from './components/BrandMark.jsx';
import SectionLabel from './components/SectionLabel.jsx';
import { pressureLevel } from './components/pressure.js';
import { formatBytes } from './format.js';
import { centred, filled, linkButton, row, smallButton } from './styles.js';
import { usePanel } from './usePanel.js';

export { AFTER_PURGE_MS, AFTER_QUIT_MS, REFRESH_MS } from './usePanel.js';

const outlined = { ...smallButton, padding: '5px 11px', borderRadius: 7, fontSize: 12, flexShrink: 0 };

const section = { padding: '14px 16px', borderBottom: '1px solid var(--sep)' };

const percent = (v) => {
  const n = Number(v);
  return Number.isFinite(n) ? Math.min(100, Math.max(0, Math.round(n))) : 0;
};

function diskUsedPct(disk) {
  const total = Number(disk?.total_bytes) || 0;
  if (!disk || total === 0) return 0;
  return percent(((total - (Number(disk.free_bytes) || 0)) / total) * 100);
}

function Meter({ label, pct, color, note }) {
  return (
    <div style={{ flex: 1, minWidth: 0 }} data-testid="meter">
      <div style={{ fontSize: 11.5, color: 'var(--text-3)', fontWeight: 600 }}>{label}</div>
      <div style={{ fontSize: 22, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 2 }} data-testid="meter-value">
        {`${pct}%`}
      </div>
      <div style={{ height: 5, borderRadius: 3, background: 'var(--track)', marginTop: 6, overflow: 'hidden' }}>
        <div style={{ width: `${pct}%`, height: '100%', borderRadius: 3, background: color, transition: 'width 0.5s' }} />
      </div>
      {note ? <div style={{ fontSize: 11, color: 'var(--text-3)', marginTop: 5 }}>{note}</div> : null}
    </div>
  );
}

function Letter({ name }) {
  return (
    <div style={{ ...centred, width: 24, height: 24, background: 'var(--accent-fill)', color: '#fff', fontSize: 12, fontWeight: 700 }}>
      {String(name ?? '').charAt(0).toUpperCase()}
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
          <span style={{ flex: 1, minWidth: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontWeight: 500 }}>
            {app.name}
          </span>
          <span style={{ color: 'var(--text-2)', fontSize: 12, flexShrink: 0 }}>{formatBytes(app.mem_bytes)}</span>
          {app.quittable === true ? (
            <button type="button" aria-label={`Quit ${app.name}`} onClick={() => onQuit(app)} style={outlined}>
              Quit
            </button>
          ) : null}
        </div>
      ))}
    </div>
  );
}

export default function Panel() {
  const { stats, disk, progress, running, message, closable, quickClean, freeMemory, quit, openMain, close, openActivityMonitor } =
    usePanel();
  const level = pressureLevel(stats?.pressure);
  const apps = Array.isArray(stats?.top_apps) ? stats.top_apps : [];

  return (
    <main
      style={{
        height: '100%',
        display: 'flex',
        flexDirection: 'column',
        background: 'var(--bg-window)',
        border: '1px solid var(--sep)',
        borderRadius: 14,
        overflow: 'hidden',
        fontSize: 13,
      }}
    >
      <header style={{ ...section, ...row(10) }}>
        <BrandMark size={30} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <h1 style={{ fontSize: 14, fontWeight: 700 }}>Quvel</h1>
          <div style={{ fontSize: 11.5, color: 'var(--text-3)' }}>Free space and memory</div>
        </div>
        <button type="button" title="Open Quvel" onClick={openMain} style={outlined}>
          Open
        </button>
        {closable ? (
          <button
            type="button"
            title="Close"
            aria-label="Close"
            onClick={close}
            style={{ ...outlined, ...centred, width: 26, height: 26, padding: 0 }}
          >
            ✕
          </button>
        ) : null}
      </header>

      <section style={{ ...section, textAlign: 'center' }} data-testid="panel-clean">
        {progress ? (
          <div>
            <div style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em' }} data-testid="panel-cleaned">
              {formatBytes((Number(progress.freed_bytes) || 0) + (Number(progress.trashed_bytes) || 0))}
            </div>
            <div style={{ fontSize: 12, color: 'var(--text-2)', marginTop: 2 }}>{`Cleaning… ${progress.done}/${progress.total}`}</div>
          </div>
        ) : (
          <>
            <button
              type="button"
              onClick={quickClean}
              disabled={running}
              style={{ width: '100%', padding: '10px 0', borderRadius: 10, fontSize: 14, fontWeight: 600, ...filled(!running) }}
            >
              Quick Clean
            </button>
            <div style={{ fontSize: 11.5, color: 'var(--text-3)', marginTop: 7 }}>Runs the safe green clean without opening the app.</div>
          </>
        )}
        {message ? (
          <div role="status" data-testid="panel-message" style={{ fontSize: 11.5, color: 'var(--amber-text)', marginTop: 8, lineHeight: 1.4 }}>
            {message}
          </div>
        ) : null}
      </section>

      <section style={{ ...section, display: 'flex', gap: 14 }}>
        <Meter label="CPU" pct={percent(stats?.cpu_pct)} color="var(--accent)" />
        <Meter label="Memory" pct={percent(stats?.mem_used_pct)} color={level.dot} />
        <Meter
          label="Disk used"
          pct={diskUsedPct(disk)}
          color="var(--green)"
          note={disk ? `${formatBytes(disk.free_bytes)} free` : null}
        />
      </section>

      <section style={{ ...section, ...row(9) }} data-testid="panel-pressure">
        <span style={{ width: 9, height: 9, borderRadius: '50%', background: level.dot, flexShrink: 0 }} />
        <span style={{ flex: 1, color: 'var(--text-2)' }}>Memory pressure</span>
        <span style={{ fontWeight: 700, color: level.text }}>{level.label}</span>
      </section>

      {/* Scrolls when the list is long: reachable by keyboard like every scrolling region. */}
      <section
        tabIndex={0}
        aria-labelledby="panel-apps-heading"
        style={{ ...section, flex: 1, minHeight: 0, overflowY: 'auto', paddingTop: 12 }}
      >
        <SectionLabel as="h2" id="panel-apps-heading" style={{ marginBottom: 4 }}>
          Using the most memory
        </SectionLabel>
        <PanelAppList apps={apps} onQuit={quit} answered={stats !== null} />
      </section>

      <footer style={{ padding: '12px 16px 12px', textAlign: 'center' }}>
        <button
          type="button"
          onClick={freeMemory}
          style={{
            width: '100%',
            padding: '9px 0',
            borderRadius: 10,
            border: '1px solid var(--sep-strong)',
            background: 'var(--hover)',
            boxShadow: '0 1px 2px rgba(0, 0, 0, 0.06)',
            fontSize: 13,
            fontWeight: 600,
            cursor: 'pointer',
          }}
        >
          Free inactive memory
        </button>
        <div style={{ fontSize: 11, color: 'var(--text-3)', marginTop: 7, lineHeight: 1.4 }}>
          Optional. macOS manages memory itself; free it only when pressure is high.
        </div>
        <button type="button" onClick={openActivityMonitor} style={{ ...linkButton, marginTop: 6, fontWeight: 600 }}>
          Open Activity Monitor
        </button>
      </footer>
    </main>
  );
}
