// The installed apps with what each left in the Library. The user ticks apps,
// or opens one to untick some of its leftovers, and hands the choice to the
// window's confirmation; everything removed goes to the Trash.
import { useEffect, useState } from 'react';
import { api } from '../api.js';
import AppIcon from '../components/AppIcon.jsx';
import CheckBox from '../components/CheckBox.jsx';
import Icon from '../components/Icon.jsx';
import { pressKeys } from '../components/ToggleRow.jsx';
import { useLatestCall } from '../components/useLatestCall.js';
import { formatBytes, tildePath } from '../format.js';
import { card, screenSubtitle, screenTitle } from '../styles.js';
import { shownPath } from '../wirePath.js';
import { ellipsis, plural, rowLabels, sizeOf } from './common.js';
import { SORTS, appTotal, avatarColour, lastUsedAge, leftoverKind, shownApps } from './uninstall.js';

const outlined = (on) => ({
  padding: '6px 12px',
  borderRadius: 8,
  fontSize: 12.5,
  fontWeight: 600,
  cursor: 'pointer',
  border: on ? '1px solid var(--accent)' : '1px solid var(--sep)',
  background: on ? 'var(--accent)' : 'var(--bg-card)',
  color: on ? '#fff' : 'var(--text-1)',
});

const rowButton = {
  padding: '6px 11px',
  borderRadius: 8,
  border: '1px solid var(--sep-strong)',
  background: 'var(--bg-card)',
  fontSize: 12.5,
  fontWeight: 600,
  cursor: 'pointer',
  flexShrink: 0,
};

const badge = {
  fontSize: 10,
  fontWeight: 700,
  textTransform: 'uppercase',
  letterSpacing: '0.03em',
  padding: '2px 6px',
  borderRadius: 5,
  color: 'var(--amber-text)',
  background: 'var(--amber-soft)',
  flexShrink: 0,
};

function Avatar({ name }) {
  const first = String(name ?? '').trim().charAt(0).toUpperCase();
  return (
    <div
      style={{
        width: 36,
        height: 36,
        borderRadius: 9,
        background: avatarColour(name),
        color: '#fff',
        fontSize: 16,
        fontWeight: 700,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      {first}
    </div>
  );
}

function Header({ ticked, total, search, onSearch }) {
  return (
    <div style={{ display: 'flex', alignItems: 'flex-end', justifyContent: 'space-between', gap: 18, flexWrap: 'wrap' }}>
      <div>
        <h1 style={screenTitle}>Select apps to remove</h1>
        <p style={{ ...screenSubtitle, fontSize: 14 }} data-testid="uninstall-count">
          {`${ticked}/${total} selected · removing an app takes its leftovers too`}
        </p>
      </div>
      <label
        style={{
          minWidth: 180,
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '8px 11px',
          borderRadius: 9,
          border: '1px solid var(--sep)',
          background: 'var(--bg-card)',
        }}
      >
        <Icon name="search" size={15} stroke={2} color="var(--text-3)" />
        <input
          type="search"
          value={search}
          placeholder="Search apps"
          aria-label="Search apps"
          onChange={(e) => onSearch(e.target.value)}
          style={{ border: 'none', outline: 'none', background: 'transparent', color: 'var(--text-1)', fontSize: 13.5, width: '100%' }}
        />
      </label>
    </div>
  );
}

function SortRow({ sort, onSort, onRefresh, allTicked, onSelect }) {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, marginTop: 20, maxWidth: 840, flexWrap: 'wrap' }}>
      <span style={{ fontSize: 12.5, color: 'var(--text-3)', fontWeight: 600, marginRight: 2 }}>Sort</span>
      {SORTS.map((o) => (
        <button key={o.id} type="button" aria-pressed={o.id === sort} onClick={() => onSort(o.id)} style={outlined(o.id === sort)}>
          {o.label}
        </button>
      ))}
      <span style={{ flex: 1 }} />
      <button type="button" title="Re-scan installed apps" onClick={onRefresh} style={outlined(false)}>
        ↻ Refresh
      </button>
      <button type="button" onClick={onSelect} style={outlined(false)}>
        {allTicked ? 'Deselect all' : 'Select all'}
      </button>
    </div>
  );
}

function Spinner() {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 12, marginTop: 28 }}>
      <div
        role="progressbar"
        aria-label="Measuring installed apps"
        style={{
          width: 22,
          height: 22,
          borderRadius: '50%',
          border: '3px solid var(--track)',
          borderTopColor: 'var(--accent)',
          animation: 'vl-spin 0.9s linear infinite',
        }}
      />
      <span style={{ fontSize: 14, color: 'var(--text-2)' }}>Measuring installed apps…</span>
    </div>
  );
}

function DetailLine({ ticked, onToggle, label, checkFirst, path, size, note, fixed }) {
  const toggle = fixed ? undefined : onToggle;
  return (
    <div
      data-testid={fixed ? 'detail-app' : 'leftover-row'}
      onClick={
        toggle
          ? (e) => {
              e.stopPropagation();
              toggle();
            }
          : (e) => e.stopPropagation()
      }
      style={{ padding: '8px 0', cursor: fixed ? 'default' : 'pointer', borderTop: '1px solid var(--sep)' }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <span
          role="checkbox"
          aria-checked={ticked}
          aria-disabled={fixed ? true : undefined}
          aria-label={shownPath(tildePath(path))}
          tabIndex={fixed ? -1 : 0}
          onKeyDown={toggle ? pressKeys(toggle) : undefined}
          style={{ display: 'flex', opacity: fixed ? 0.6 : 1 }}
        >
          <CheckBox checked={ticked} size={16} radius={5} />
        </span>
        <span style={{ fontSize: 12.5, fontWeight: 600, flexShrink: 0 }}>{label}</span>
        {checkFirst ? <span style={badge}>Check first</span> : null}
        <span style={{ ...ellipsis, flex: 1, fontSize: 12, color: 'var(--text-3)' }}>{shownPath(tildePath(path))}</span>
        <span style={{ fontSize: 12.5, fontWeight: 600, flexShrink: 0 }}>{formatBytes(size)}</span>
      </div>
      <div style={{ fontSize: 11.5, color: 'var(--text-3)', marginTop: 3, marginInlineStart: 26 }}>{note}</div>
    </div>
  );
}

function LeftoverDetails({ app, leftovers, ticks, total, onToggle }) {
  return (
    <div
      data-testid="leftover-details"
      onClick={(e) => e.stopPropagation()}
      style={{ background: 'var(--bg-card-2)', borderTop: '1px solid var(--sep)', padding: '10px 18px 8px 52px' }}
    >
      <div style={{ display: 'flex', alignItems: 'center', fontSize: 12, color: 'var(--text-3)', fontWeight: 600, paddingBottom: 8 }}>
        <span style={{ flex: 1 }}>What gets removed · everything goes to the Trash</span>
        <span data-testid="detail-total">{`${formatBytes(total)} total`}</span>
      </div>
      <DetailLine fixed ticked label="Application" path={app.path} size={sizeOf(app)} note="The app itself." />
      {leftovers === null ? (
        <div style={{ fontSize: 12.5, color: 'var(--text-3)', padding: '8px 0', borderTop: '1px solid var(--sep)' }}>
          Finding leftovers…
        </div>
      ) : leftovers.length === 0 ? (
        <div style={{ fontSize: 12.5, color: 'var(--text-3)', padding: '8px 0', borderTop: '1px solid var(--sep)' }}>
          No leftovers found, just the app itself.
        </div>
      ) : (
        leftovers.map((l, i) => {
          const kind = leftoverKind(l.path);
          return (
            <DetailLine
              key={`${i}:${l.path}`}
              ticked={ticks.get(l.path) === true}
              onToggle={() => onToggle(l.path)}
              label={kind.label}
              checkFirst={kind.checkFirst}
              path={l.path}
              size={sizeOf(l)}
              note={kind.note}
            />
          );
        })
      )}
    </div>
  );
}

// The row's details, its leftovers once they arrived, and their ticks live
// as long as the row is drawn.
function useLeftovers(app) {
  const [open, setOpen] = useState(false);
  const [leftovers, setLeftovers] = useState(null);
  const [ticks, setTicks] = useState(() => new Map());
  const asking = useLatestCall();

  const toggleOpen = () => {
    setOpen((o) => !o);
    if (leftovers !== null || asking.busy()) return;
    // No answer: the details keep waiting and Uninstall takes the whole app.
    asking.call(
      () => api.appLeftovers(app.path),
      (list) => {
        const found = list.filter((l) => typeof l?.path === 'string');
        setLeftovers(found);
        setTicks(new Map(found.map((l) => [l.path, true])));
      },
    );
  };

  const toggle = (path) =>
    setTicks((prev) => {
      const next = new Map(prev);
      next.set(path, prev.get(path) !== true);
      return next;
    });

  const chosen = leftovers === null ? [] : leftovers.filter((l) => ticks.get(l.path) === true);
  return {
    open,
    leftovers,
    ticks,
    toggleOpen,
    toggle,
    paths: [app.path, ...chosen.map((l) => l.path)],
    total: sizeOf(app) + chosen.reduce((sum, l) => sum + sizeOf(l), 0),
  };
}

function AppRow({ app, label, ticked, onToggle, onUninstallOne, onUninstallDetailed }) {
  const details = useLeftovers(app);
  const age = lastUsedAge(app.last_used_ms);
  const uninstall = (e) => {
    e.stopPropagation();
    if (details.open && details.leftovers !== null) onUninstallDetailed(app, details.paths, details.total);
    else onUninstallOne(app);
  };
  return (
    <div style={{ borderTop: '1px solid var(--sep)' }} data-testid="app-row">
      <div
        className={`un-row${ticked || details.open ? ' is-on' : ''}`}
        onClick={onToggle}
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 14,
          padding: '12px 18px',
          cursor: 'pointer',
          background: ticked ? 'var(--accent-soft)' : 'transparent',
        }}
      >
        <span
          role="checkbox"
          aria-checked={ticked}
          aria-label={label ?? app.name}
          tabIndex={0}
          onKeyDown={pressKeys(onToggle)}
          style={{ display: 'flex' }}
        >
          <CheckBox checked={ticked} size={20} radius={6} />
        </span>
        <AppIcon bundle={app.path} size={36} radius={9} fallback={<Avatar name={app.name} />} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ display: 'flex', alignItems: 'center', gap: 8, minWidth: 0 }}>
            <span style={{ ...ellipsis, fontSize: 14.5, fontWeight: 600 }}>{app.name}</span>
            {age.months >= 6 ? (
              <span
                style={{
                  fontSize: 11,
                  fontWeight: 600,
                  padding: '2px 7px',
                  borderRadius: 6,
                  color: 'var(--amber-text)',
                  background: 'var(--amber-soft)',
                  flexShrink: 0,
                  whiteSpace: 'nowrap',
                }}
              >
                Not used in 6m+
              </span>
            ) : null}
          </div>
          <div style={{ ...ellipsis, fontSize: 12.2, color: 'var(--text-2)', marginTop: 2 }}>
            {`+ ${formatBytes(app.leftover_bytes)} leftovers · caches, preferences, launch agents`}
          </div>
        </div>
        <div style={{ textAlign: 'end', flexShrink: 0 }}>
          <div style={{ fontSize: 14.5, fontWeight: 600 }}>{formatBytes(app.size)}</div>
          <div style={{ fontSize: 11.5, color: 'var(--text-3)', marginTop: 2 }}>{age.label}</div>
        </div>
        <button
          type="button"
          className="un-actions"
          title="Show exactly what gets removed"
          aria-expanded={details.open}
          onClick={(e) => {
            e.stopPropagation();
            details.toggleOpen();
          }}
          style={{ ...rowButton, background: details.open ? 'var(--hover)' : rowButton.background }}
        >
          {details.open ? '▴ Details' : '▾ Details'}
        </button>
        <button type="button" className="un-actions" onClick={uninstall} style={rowButton}>
          Uninstall
        </button>
      </div>
      {details.open ? (
        <LeftoverDetails
          app={app}
          leftovers={details.leftovers}
          ticks={details.ticks}
          total={details.total}
          onToggle={details.toggle}
        />
      ) : null}
    </div>
  );
}

// Nothing to list: no app at all, or none that the search matches.
function NoApps({ search, any }) {
  return (
    <div data-testid="no-apps" style={{ ...card, maxWidth: 840, marginTop: 14, padding: '22px 20px', fontSize: 13.5, lineHeight: 1.5 }}>
      {any ? (
        <span style={{ color: 'var(--text-2)' }}>{`No app matches \u201c${search.trim()}\u201d.`}</span>
      ) : (
        <>
          <div style={{ fontWeight: 600 }}>No apps to remove</div>
          <div style={{ color: 'var(--text-2)', marginTop: 4 }}>
            Quvel looked in /Applications and in your own Applications folder and found no app it could uninstall. Apps that
            are part of macOS are never listed.
          </div>
        </>
      )}
    </div>
  );
}

function UninstallBar({ apps, onUninstall }) {
  const total = apps.reduce((sum, a) => sum + appTotal(a), 0);
  return (
    <div
      data-testid="uninstall-bar"
      style={{
        position: 'sticky',
        bottom: 0,
        display: 'flex',
        alignItems: 'center',
        gap: 16,
        padding: '14px 44px',
        background: 'var(--bg-window)',
        borderTop: '1px solid var(--sep)',
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 12, color: 'var(--text-3)' }}>Will move to Trash</div>
        <div style={{ fontSize: 16, fontWeight: 700, marginTop: 2 }}>
          {`${apps.length} app${plural(apps.length)} · ${formatBytes(total)} incl. leftovers`}
        </div>
      </div>
      <button
        type="button"
        onClick={() => onUninstall(apps)}
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '11px 20px',
          borderRadius: 10,
          border: 'none',
          background: 'var(--red)',
          color: '#fff',
          fontSize: 14,
          fontWeight: 600,
          cursor: 'pointer',
        }}
      >
        <Icon name="trash" size={16} color="#fff" />
        {`Uninstall Selected (${apps.length})`}
      </button>
    </div>
  );
}

export default function UninstallScreen({ store, onUninstall, onUninstallDetailed }) {
  const { s } = store;
  const apps = Array.isArray(s.apps) ? s.apps : [];
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState('date');
  const [ticks, setTicks] = useState(() => new Map());

  useEffect(() => {
    if (store.s.apps.length === 0 && !store.s.appsLoading) store.startAppScan();
    // Only as the screen opens: a scan that found nothing is not repeated.
  }, []);

  // A clean removed something the figures count (a leftover, an app): measured again.
  useEffect(() => {
    if (s.appsStale && !s.appsLoading) store.startAppScan();
  }, [s.appsStale, s.appsLoading, store]);

  const shown = shownApps(apps, search, sort);
  const labelOf = rowLabels(shown);
  const ticked = apps.filter((a) => ticks.get(a.path) === true);
  const allTicked = shown.length > 0 && shown.every((a) => ticks.get(a.path) === true);

  const toggle = (path) =>
    setTicks((prev) => {
      const next = new Map(prev);
      next.set(path, prev.get(path) !== true);
      return next;
    });
  const selectShown = () => setTicks(allTicked ? new Map() : new Map(shown.map((a) => [a.path, true])));
  const refresh = () => {
    setTicks(new Map());
    store.startAppScan();
  };

  return (
    <div style={{ minHeight: '100%', display: 'flex', flexDirection: 'column' }}>
      <div style={{ flex: 1, padding: '32px 44px 120px', animation: 'vl-fade 0.3s ease-out' }}>
        <div style={{ maxWidth: 840 }}>
          <Header ticked={ticked.length} total={apps.length} search={search} onSearch={setSearch} />
        </div>
        <SortRow sort={sort} onSort={setSort} onRefresh={refresh} allTicked={allTicked} onSelect={selectShown} />
        {s.appsLoading && shown.length === 0 ? <Spinner /> : null}
        {!s.appsLoading && shown.length === 0 ? <NoApps search={search} any={apps.length > 0} /> : null}
        {shown.length > 0 ? (
          <div style={{ ...card, maxWidth: 840, marginTop: 14, overflow: 'hidden' }} data-testid="app-list">
            {/* The first row's separator is the card's own edge. */}
            <div style={{ marginTop: -1 }}>
              {shown.map((app) => (
                <AppRow
                  key={app.path}
                  app={app}
                  label={labelOf(app)}
                  ticked={ticks.get(app.path) === true}
                  onToggle={() => toggle(app.path)}
                  onUninstallOne={(one) => onUninstall([one])}
                  onUninstallDetailed={onUninstallDetailed}
                />
              ))}
            </div>
          </div>
        ) : null}
        {s.appsLoading && shown.length > 0 ? (
          <p style={{ fontSize: 12.5, color: 'var(--text-3)', marginTop: 12 }}>
            Still measuring. More apps appear as they're sized…
          </p>
        ) : null}
      </div>
      {ticked.length > 0 ? <UninstallBar apps={ticked} onUninstall={onUninstall} /> : null}
    </div>
  );
}
