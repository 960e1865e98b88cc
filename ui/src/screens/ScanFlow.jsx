// The screens from the first start to the scan's result: onboarding, the
// Full Disk Access notice, the scan in progress and the all-clean result.
import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import BrandMark from '../components/BrandMark.jsx';
import Icon from '../components/Icon.jsx';
import IconTile from '../components/IconTile.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import { formatBytes, tildePath } from '../format.js';
import { SOURCE_COUNT, scanLimits, sourcesAnswered } from '../store/scan.js';
import { card, linkButton, monoFont, primaryButton, secondaryButton } from '../styles.js';
import { centredColumn, centredPage, dot, ignore } from './common.js';

export const SCAN_SOURCE_LABELS = Object.freeze({
  caches: '~/Library/Caches …',
  logs: '~/Library/Logs …',
  trash: '~/.Trash …',
  installers: '~/Downloads (installers) …',
  xcode: '~/Library/Developer/Xcode …',
  dev_caches: '~/.npm, ~/.cache …',
  docker: 'Docker (via docker CLI) …',
});

export const HIDDEN_WITHOUT_ACCESS = Object.freeze([
  'System Data & snapshots',
  'Other-user & other-volume caches',
  'iOS device backups',
]);

// A text button without the accent colour.
const plainButton = { ...linkButton, color: 'var(--text-2)', padding: '4px 6px' };

const WATCH_MS = 2000;
const HELP_MS = 12000;

function PageDots({ page }) {
  const wide = { width: 22, height: 6, borderRadius: 3, background: 'var(--accent)' };
  const small = { width: 6, height: 6, borderRadius: 3, background: 'var(--sep-strong)' };
  return (
    <div style={{ display: 'flex', gap: 6, margin: '26px 0' }} aria-hidden="true" data-testid="page-dots">
      <span style={page === 1 ? wide : small} />
      <span style={page === 2 ? wide : small} />
    </div>
  );
}

function WelcomePage({ store }) {
  return (
    <div style={{ ...centredColumn(600) }}>
      <BrandMark size={72} />
      <h1 style={{ fontSize: 32, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 26 }}>Welcome to Quvel</h1>
      <p style={{ fontSize: 17, color: 'var(--text-2)', maxWidth: 460, marginTop: 12, lineHeight: 1.45 }}>
        Quvel finds space you can safely free, and anything risky is reversible.
      </p>
      <PageDots page={1} />
      <button type="button" style={primaryButton} onClick={() => store.patch({ onboardStep: 2 })}>
        Get started
      </button>
    </div>
  );
}

function AccessCard({ label, labelColor, big, text, background = card.background }) {
  return (
    <div style={{ ...card, flex: 1, minWidth: 0, padding: '18px 18px 20px', background }}>
      <SectionLabel look="spaced" style={{ color: labelColor }}>
        {label}
      </SectionLabel>
      <div style={{ fontSize: 22, fontWeight: 700, marginTop: 8, letterSpacing: '-0.01em' }}>{big}</div>
      <div style={{ fontSize: 13, color: 'var(--text-2)', marginTop: 6, lineHeight: 1.45 }}>{text}</div>
    </div>
  );
}

function AccessPage({ store }) {
  const busy = useRef(false);

  // One question at a time; a rejected question does nothing.
  const grant = async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      let access;
      try {
        access = await api.hasFullDiskAccess();
      } catch {
        return;
      }
      if (access === false) await api.openFdaSettings().catch(ignore);
      await store.finishOnboarding();
    } finally {
      busy.current = false;
    }
  };

  return (
    <div style={{ width: '100%', maxWidth: 600, animation: 'vl-fade 0.3s ease-out' }}>
      <IconTile name="lock" size={60} radius={16} color="var(--accent)" background="var(--accent-soft)" />
      <h1 style={{ fontSize: 28, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 22 }}>Give Quvel Full Disk Access</h1>
      <p style={{ fontSize: 15, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.5 }}>
        {'macOS keeps caches, other-volume data and the mysterious '}
        {'"System Data"'}
        {
          " behind a permission wall. Without it, Quvel can only see a fraction of what's safe to free. It's a one-time switch you can revoke anytime."
        }
      </p>
      <div style={{ display: 'flex', alignItems: 'center', gap: 12, marginTop: 22 }}>
        <AccessCard
          label="Without access"
          labelColor="var(--text-3)"
          big="A fraction"
          text="Only your own app caches are visible."
        />
        <Icon name="arrow" size={20} color="var(--text-3)" />
        <AccessCard
          label="With access"
          labelColor="var(--green-text)"
          big="Everything safe"
          text="Space you can free, with System Data broken down and named."
          background="linear-gradient(135deg, var(--green-soft), transparent)"
        />
      </div>
      <PageDots page={2} />
      <div style={{ display: 'flex', alignItems: 'center', gap: 18 }}>
        <button type="button" style={primaryButton} onClick={grant}>
          Grant Access &amp; scan
        </button>
        <button type="button" style={{ ...plainButton, fontSize: 14 }} onClick={() => store.patch({ onboardStep: 1 })}>
          Back
        </button>
      </div>
      <div style={{ display: 'flex', gap: 8, alignItems: 'flex-start', marginTop: 26, color: 'var(--text-3)' }}>
        <Icon name="info" size={15} style={{ marginTop: 1 }} />
        <p style={{ fontSize: 12, lineHeight: 1.5 }}>
          Quvel is a cleaner, not an antivirus. macOS already includes XProtect &amp; Gatekeeper. Everything runs on your
          Mac; no data ever leaves it.
        </p>
      </div>
    </div>
  );
}

export function OnboardingScreen({ store }) {
  return (
    <div style={centredPage}>
      {store.s.onboardStep === 2 ? <AccessPage store={store} /> : <WelcomePage store={store} />}
    </div>
  );
}

export function PermissionScreen({ store }) {
  // The actions stay the same for the life of the page; the store value does
  // not, and the timers must not start over with each change of state.
  const { startScan, startLimitedScan } = store;
  const [help, setHelp] = useState(false);
  // The scan starts at most once per visit, whichever way it is started.
  const started = useRef(false);

  useEffect(() => {
    let stopped = false;
    let asking = false;
    const tick = async () => {
      // No new question while one is still unanswered.
      if (asking || started.current) return;
      asking = true;
      let access = false;
      try {
        access = await api.hasFullDiskAccess();
      } catch {
        access = false;
      }
      asking = false;
      if (stopped || started.current || access !== true) return;
      started.current = true;
      startScan();
    };
    const watch = setInterval(tick, WATCH_MS);
    const helpTimer = setTimeout(() => setHelp(true), HELP_MS);
    return () => {
      stopped = true;
      clearInterval(watch);
      clearTimeout(helpTimer);
    };
  }, [startScan]);

  const limited = () => {
    if (started.current) return;
    started.current = true;
    startLimitedScan();
  };

  return (
    <div style={centredPage}>
      <div style={centredColumn(540)}>
        <IconTile name="lock" size={56} radius={16} color="var(--amber-text)" background="var(--amber-soft)" />
        <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 20 }}>Full Disk Access is off</h1>
        <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.45 }}>
          Quvel can still scan your own app caches, but these need permission to see:
        </p>
        <div style={{ ...card, width: '100%', marginTop: 20, textAlign: 'start' }} data-testid="hidden-kinds">
          {HIDDEN_WITHOUT_ACCESS.map((kind, i) => (
            <div
              key={kind}
              style={{
                display: 'flex',
                alignItems: 'center',
                gap: 12,
                padding: '13px 16px',
                borderTop: i === 0 ? 'none' : '1px solid var(--sep)',
              }}
            >
              <span style={dot(8, 'var(--amber)')} />
              <span style={{ flex: 1, fontSize: 14 }}>{kind}</span>
              <span style={{ fontSize: 12.5, color: 'var(--text-3)' }}>hidden</span>
            </div>
          ))}
        </div>
        {help ? (
          <div
            role="note"
            style={{
              marginTop: 16,
              padding: '14px 16px',
              borderRadius: 12,
              background: 'var(--amber-soft)',
              textAlign: 'start',
              fontSize: 13,
              lineHeight: 1.5,
            }}
          >
            <strong style={{ display: 'block', marginBottom: 4 }}>Already switched it on and still seeing this?</strong>
            {
              'macOS ties the permission to the exact copy of Quvel that was in the list. If Quvel was updated, moved, or reinstalled, the old entry no longer matches and the switch has no effect. In System Settings, select Quvel and remove it with the \u2212 button, add this copy again with +, then quit Quvel and open it again.'
            }
          </div>
        ) : null}
        <button
          type="button"
          style={{ ...primaryButton, marginTop: 24 }}
          onClick={() => api.openFdaSettings().catch(ignore)}
        >
          Open System Settings
        </button>
        <button type="button" style={{ ...plainButton, fontSize: 13.5, marginTop: 14 }} onClick={limited}>
          Continue with limited scan
        </button>
      </div>
    </div>
  );
}

export function ScanningScreen({ store }) {
  const { s, go } = store;
  const { total_bytes: total, free_bytes: free } = s.disk;
  const current = s.scanCurrent
    ? Object.hasOwn(SCAN_SOURCE_LABELS, s.scanCurrent)
      ? SCAN_SOURCE_LABELS[s.scanCurrent]
      : tildePath(String(s.scanCurrent))
    : '';
  return (
    <div style={centredPage}>
      <div style={centredColumn(520)}>
        <div
          role="progressbar"
          aria-label="Scanning"
          style={{
            width: 90,
            height: 90,
            borderRadius: '50%',
            border: '4px solid var(--track)',
            borderTopColor: 'var(--accent)',
            animation: 'vl-spin 0.9s linear infinite',
          }}
        />
        <h1 style={{ fontSize: 22, fontWeight: 700, marginTop: 28 }}>Scanning your Mac…</h1>
        <p style={{ fontSize: 14, color: 'var(--text-2)', maxWidth: 380, marginTop: 8, lineHeight: 1.45 }}>
          Reading caches, snapshots and System Data. This is read-only, so nothing is removed while we scan.
        </p>
        {total > 0 ? (
          <div
            data-testid="disk-chip"
            style={{
              display: 'flex',
              alignItems: 'baseline',
              gap: 8,
              marginTop: 22,
              padding: '10px 18px',
              borderRadius: 12,
              background: 'var(--bg-card)',
              border: '1px solid var(--sep)',
            }}
          >
            <strong style={{ fontSize: 20, fontWeight: 700 }}>{formatBytes(free)}</strong>
            <span style={{ fontSize: 13, color: 'var(--text-2)' }}>
              {`free of ${formatBytes(total)} (${Math.round((free / total) * 100)}%)`}
            </span>
          </div>
        ) : null}
        <div
          data-testid="scan-current"
          style={{
            ...monoFont,
            fontSize: 12.5,
            color: 'var(--text-3)',
            marginTop: 18,
            minHeight: 18,
            maxWidth: '100%',
            overflow: 'hidden',
            textOverflow: 'ellipsis',
            whiteSpace: 'nowrap',
          }}
        >
          {current}
        </div>
        {/* The line above names the source that answered last; this says how far the scan is. */}
        <div data-testid="scan-count" style={{ fontSize: 12.5, color: 'var(--text-3)', marginTop: 6 }}>
          {`${sourcesAnswered(s)} of ${SOURCE_COUNT} sources checked`}
        </div>
        <button type="button" style={{ ...secondaryButton, marginTop: 24 }} onClick={() => go('home')}>
          Cancel
        </button>
      </div>
    </div>
  );
}

// After a limited scan "already tidy" would not be true: say what was not seen.
export function allCleanText(limits) {
  if (!limits) return 'Nothing safe to clean right now. Your Mac is already tidy, and you have';
  const places =
    limits.denied > 0 ? `${limits.denied} place${limits.denied === 1 ? '' : 's'} could not be looked at` : 'Some places could not be looked at';
  const why = limits.noAccess ? ' without Full Disk Access' : '';
  return `Nothing safe to clean in the places Quvel could look at. ${places}${why}, so there may be more to free. You have`;
}

export function AllCleanScreen({ store }) {
  const { s, go } = store;
  const limits = scanLimits(s);
  return (
    <div style={centredPage}>
      <div style={centredColumn(440)}>
        <div
          style={{
            width: 88,
            height: 88,
            borderRadius: '50%',
            background: 'var(--green-soft)',
            color: 'var(--green)',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            animation: 'vl-pop 0.4s ease-out',
          }}
        >
          <Icon name="check" size={42} stroke={2.2} />
        </div>
        <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 24 }}>You're all clean</h1>
        <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.5 }}>
          {`${allCleanText(limits)} `}
          <strong style={{ color: 'var(--text-1)' }}>{`${formatBytes(s.disk.free_bytes)} free`}</strong>
          {` of ${formatBytes(s.disk.total_bytes)}.`}
        </p>
        <div style={{ display: 'flex', gap: 12, marginTop: 26, flexWrap: 'wrap', justifyContent: 'center' }}>
          <button type="button" style={secondaryButton} onClick={() => store.startScan()}>
            Scan again
          </button>
          <button type="button" style={primaryButton} onClick={() => go('home')}>
            Back to Overview
          </button>
        </div>
      </div>
    </div>
  );
}
