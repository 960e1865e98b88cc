// The installed apps with what each left in the Library. The user ticks apps,
// or opens one to untick some of its leftovers, and hands the choice to the
// window's confirmation; everything removed goes to the Trash.
import ScreenFrame from '../../components/ScreenFrame.jsx';
import Spinner from '../../components/Spinner.jsx';
import { card, row, type } from '../../styles.js';
import AppRow from './AppRow.jsx';
import Header from './Header.jsx';
import NoApps from './NoApps.jsx';
import SortRow from './SortRow.jsx';
import UninstallBar from './UninstallBar.jsx';
import { useUninstall } from './useUninstall.js';

export default function UninstallScreen({ store, onUninstall, onUninstallDetailed }) {
  const view = useUninstall(store);
  const { apps, shown, ticked, loading } = view;
  const bar = ticked.length > 0 ? <UninstallBar apps={ticked} onUninstall={onUninstall} /> : null;
  return (
    <ScreenFrame padding="32px 44px 120px" footer={bar}>
      <div style={{ maxWidth: 840 }}>
        <Header ticked={ticked.length} total={apps.length} search={view.search} onSearch={view.setSearch} />
      </div>
      <SortRow sort={view.sort} onSort={view.setSort} onRefresh={view.refresh} allTicked={view.allTicked} onSelect={view.selectShown} />
      {loading && shown.length === 0 ? (
        <div style={{ ...row(12), marginTop: 28 }}>
          <Spinner size={22} edge={3} label="Measuring installed apps" />
          <span style={{ fontSize: 14, color: 'var(--text-2)' }}>Measuring installed apps…</span>
        </div>
      ) : null}
      {!loading && shown.length === 0 ? <NoApps search={view.search} any={apps.length > 0} /> : null}
      {shown.length > 0 ? (
        <div style={{ ...card, maxWidth: 840, marginTop: 14, overflow: 'hidden' }} data-testid="app-list">
          {/* The first row's separator is the card's own edge. */}
          <div style={{ marginTop: -1 }}>
            {shown.map((app) => (
              <AppRow
                key={app.path}
                app={app}
                label={view.labelOf(app)}
                ticked={view.isTicked(app.path)}
                onToggle={() => view.toggle(app.path)}
                onUninstallOne={(one) => onUninstall([one])}
                onUninstallDetailed={onUninstallDetailed}
              />
            ))}
          </div>
        </div>
      ) : null}
      {loading && shown.length > 0 ? (
        <p style={{ ...type.label, marginTop: 12 }}>Still measuring. More apps appear as they're sized…</p>
      ) : null}
    </ScreenFrame>
  );
}
