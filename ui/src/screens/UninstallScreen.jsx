// The installed apps with what each left in the Library. The user ticks apps,
// or opens one to untick some of its leftovers, and hands the choice to the
// window's confirmation; everything removed goes to the Trash.
import { useEffect, useState } from 'react';
import Icon from '../components/Icon.jsx';
import SelectionFooter from '../components/SelectionFooter.jsx';
import { formatBytes } from '../format.js';
import { card, choiceButton, filled, screenSubtitle, screenTitle } from '../styles.js';
import { plural, rowLabels } from './common.js';
import { SORTS, appTotal, shownApps } from './uninstall.js';
import AppRow from './uninstallRows.jsx';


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
        <button key={o.id} type="button" aria-pressed={o.id === sort} onClick={() => onSort(o.id)} style={choiceButton(o.id === sort)}>
          {o.label}
        </button>
      ))}
      <span style={{ flex: 1 }} />
      <button type="button" title="Re-scan installed apps" onClick={onRefresh} style={choiceButton(false)}>
        ↻ Refresh
      </button>
      <button type="button" onClick={onSelect} style={choiceButton(false)}>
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
    <SelectionFooter
      data-testid="uninstall-bar"
      style={{ background: 'var(--bg-window)' }}
      caption="Will move to Trash"
      summary={`${apps.length} app${plural(apps.length)} · ${formatBytes(total)} incl. leftovers`}
      summaryProps={{ style: { fontSize: 16 } }}
    >
      <button
        type="button"
        onClick={() => onUninstall(apps)}
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '11px 20px',
          borderRadius: 10,
          fontSize: 14,
          fontWeight: 600,
          ...filled(true, 'var(--red)'),
        }}
      >
        <Icon name="trash" size={16} color="#fff" />
        {`Uninstall Selected (${apps.length})`}
      </button>
    </SelectionFooter>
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
