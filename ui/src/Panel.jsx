// The menu-bar panel: CPU, memory and disk at a glance, the apps using the
// most memory, a one-click clean of green items and freeing inactive memory.
// It stays loaded while hidden and keeps nothing beyond what it shows.
import { useEffect, useRef, useState } from 'react';
import { api, failureText, subscribeAll } from './api.js';
import AppIcon from './components/AppIcon.jsx';
import BrandMark from './components/BrandMark.jsx';
import { pressureLevel } from './components/pressure.js';
import { singleFlight } from './components/singleFlight.js';
import { useLater } from './components/useMounted.js';
import { formatBytes } from './format.js';
import { describeRemoval, recordTotals } from './removals.js';
import { linkButton } from './styles.js';

export const REFRESH_MS = 5_000;
export const AFTER_QUIT_MS = 800;
export const AFTER_PURGE_MS = 600;

// Only the panel window's own page ("?panel=1") can close itself.
const closeButtonShown = () => new URLSearchParams(window.location.search).get('panel') === '1';

const outlined = {
  padding: '5px 11px',
  borderRadius: 7,
  border: '1px solid var(--sep-strong)',
  background: 'transparent',
  fontSize: 12,
  fontWeight: 600,
  cursor: 'pointer',
  flexShrink: 0,
};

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
    <div
      style={{
        width: 24,
        height: 24,
        background: 'var(--accent)',
        color: '#fff',
        fontSize: 12,
        fontWeight: 700,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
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
        <div key={app.name} data-testid="panel-app" style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '6px 0' }}>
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

// The two figures the panel shows, each asked one call at a time.
function useFigures(later) {
  const [stats, setStats] = useState(null);
  const [disk, setDisk] = useState(null);
  const [polls] = useState(() => ({
    mem: singleFlight(() => api.memStats(), setStats),
    disk: singleFlight(() => api.diskStats(), setDisk),
  }));

  useEffect(() => {
    polls.mem.start();
    polls.disk.start();
    return () => {
      polls.mem.stop();
      polls.disk.stop();
    };
  }, [polls]);

  // `follow`: asked for by an action, so taken after any call still out.
  const refresh = (follow = true) => {
    polls.mem.run({ follow });
    polls.disk.run({ follow });
  };
  const refreshLater = (ms) => later(refresh, ms);
  return { stats, disk, refresh, refreshLater };
}

// The quick cleans this panel started, told from every other clean by the job
// id each start answered. A job's first events can arrive before that answer
// (it runs on a worker thread), so while a start is unanswered the latest
// events of jobs not yet known are kept for it.
function useOwnJobs({ onProgress, onDone }) {
  const [jobs] = useState(() => ({ mine: new Set(), asking: 0, early: new Map() }));
  const handlers = useRef({ onProgress, onDone });
  handlers.current = { onProgress, onDone };
  const key = (id) => String(id);
  const settled = () => {
    jobs.asking -= 1;
    if (jobs.asking === 0) jobs.early.clear();
  };
  const keepEarly = (id, fields) => jobs.early.set(key(id), { ...jobs.early.get(key(id)), ...fields });
  return {
    progress(record) {
      const id = record?.job;
      if (jobs.mine.has(key(id))) handlers.current.onProgress(record);
      else if (jobs.asking > 0) keepEarly(id, { progress: record });
    },
    done(summary) {
      const id = summary?.job;
      if (jobs.mine.delete(key(id))) handlers.current.onDone(summary);
      else if (jobs.asking > 0) keepEarly(id, { done: summary });
    },
    // Starts a job through `start`; answers its promise.
    start(start) {
      jobs.asking += 1;
      return start().then(
        (id) => {
          const early = jobs.early.get(key(id));
          jobs.early.delete(key(id));
          settled();
          if (early?.done) handlers.current.onDone(early.done);
          else {
            jobs.mine.add(key(id));
            if (early?.progress) handlers.current.onProgress(early.progress);
          }
        },
        (reason) => {
          settled();
          throw reason;
        },
      );
    },
  };
}

export default function Panel() {
  const { mounted: alive, later } = useLater();
  const { stats, disk, refresh, refreshLater } = useFigures(later);
  const [progress, setProgress] = useState(null);
  const [message, setMessage] = useState('');
  const [closable] = useState(closeButtonShown);
  const purging = useRef(false);
  const refreshRef = useRef(refresh);
  refreshRef.current = refresh;
  // The records of the panel's own running cleans, by job, for how their items went.
  const records = useRef(new Map());
  const own = useOwnJobs({
    onProgress: (p) => {
      if (p && typeof p === 'object') records.current.set(String(p.job), [...(records.current.get(String(p.job)) ?? []), p]);
      setProgress(p && typeof p === 'object' ? p : null);
    },
    onDone: (summary) => {
      const freed = Number(summary?.freed_bytes) || 0;
      const permanent = Math.min(freed, recordTotals(records.current.get(String(summary?.job)) ?? []).permanent);
      records.current.delete(String(summary?.job));
      setProgress(null);
      setMessage(describeRemoval({ rebuilds: freed - permanent, permanent, trashed: summary?.trashed_bytes }).panel);
    },
  });
  const ownRef = useRef(own);
  ownRef.current = own;

  useEffect(() => {
    refreshRef.current(false);
    const timer = setInterval(() => refreshRef.current(false), REFRESH_MS);
    const unsubscribe = subscribeAll([
      api.onPanelOpened(() => refreshRef.current()),
      // Only the panel's own quick cleans show here; any clean's end changes the figures.
      api.onCleanProgress((p) => ownRef.current.progress(p)),
      api.onCleanDone((summary) => {
        ownRef.current.done(summary);
        refreshRef.current();
      }),
    ]);
    return () => {
      clearInterval(timer);
      unsubscribe();
    };
  }, []);

  const quickClean = () => {
    setMessage('');
    own.start(() => api.quickClean()).catch((reason) => {
      if (alive.current) setMessage(failureText(reason));
    });
  };

  const freeMemory = async () => {
    // One password prompt at a time.
    if (purging.current) return;
    purging.current = true;
    setMessage('macOS will now ask for your password. This is normal.');
    try {
      const n = await api.purgeMemory();
      if (!alive.current) return;
      setMessage(
        n > 0
          ? `Freed ${formatBytes(n)} of cache. macOS re-caches as you work, so the figure climbs back.`
          : 'macOS chose to keep the cache. It decides what is still worth holding.',
      );
      refreshLater(AFTER_PURGE_MS);
    } catch (reason) {
      if (alive.current) setMessage(failureText(reason));
    } finally {
      purging.current = false;
    }
  };

  // The app's main process, as listed: the native side signals it only while it is still that process.
  const quit = (app) =>
    api.quitApp(app.pid, app.start_time, app.executable).then(
      () => refreshLater(AFTER_QUIT_MS),
      () => {},
    );

  const ignore = () => {};
  const level = pressureLevel(stats?.pressure);
  const apps = Array.isArray(stats?.top_apps) ? stats.top_apps : [];

  return (
    <div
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
      <header style={{ ...section, display: 'flex', alignItems: 'center', gap: 10 }}>
        <BrandMark size={30} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ fontSize: 14, fontWeight: 700 }}>Quvel</div>
          <div style={{ fontSize: 11.5, color: 'var(--text-3)' }}>Free space and memory</div>
        </div>
        <button type="button" title="Open Quvel" onClick={() => api.showMain().catch(ignore)} style={outlined}>
          Open
        </button>
        {closable ? (
          <button
            type="button"
            title="Close"
            aria-label="Close"
            onClick={() => api.hidePanel().catch(ignore)}
            style={{ ...outlined, width: 26, height: 26, padding: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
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
              style={{
                width: '100%',
                padding: '10px 0',
                borderRadius: 10,
                border: 'none',
                background: 'var(--accent)',
                color: '#fff',
                fontSize: 14,
                fontWeight: 600,
                cursor: 'pointer',
              }}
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

      <section style={{ ...section, display: 'flex', alignItems: 'center', gap: 9 }} data-testid="panel-pressure">
        <span style={{ width: 9, height: 9, borderRadius: '50%', background: level.dot, flexShrink: 0 }} />
        <span style={{ flex: 1, color: 'var(--text-2)' }}>Memory pressure</span>
        <span style={{ fontWeight: 700, color: level.text }}>{level.label}</span>
      </section>

      <section style={{ ...section, flex: 1, minHeight: 0, overflowY: 'auto', paddingTop: 12 }}>
        <div style={{ fontSize: 11, fontWeight: 600, textTransform: 'uppercase', letterSpacing: '0.04em', color: 'var(--text-3)', marginBottom: 4 }}>
          Using the most memory
        </div>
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
        <button type="button" onClick={() => api.openActivityMonitor().catch(ignore)} style={{ ...linkButton, marginTop: 6, fontWeight: 600 }}>
          Open Activity Monitor
        </button>
      </footer>
    </div>
  );
}
