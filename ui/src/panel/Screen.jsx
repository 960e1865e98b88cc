// The menu-bar panel: CPU, memory and disk at a glance, the apps using the
// most memory, a one-click clean of green items and freeing inactive memory.
// It stays loaded while hidden and keeps nothing beyond what it shows.
import AppList from './AppList.jsx';
import Header from './Header.jsx';
import Meters from './Meters.jsx';
import MemoryFooter from './MemoryFooter.jsx';
import QuickCleanBox from './QuickCleanBox.jsx';
import { usePanel } from './usePanel.js';

const frame = {
  height: '100%',
  display: 'flex',
  flexDirection: 'column',
  background: 'var(--bg-window)',
  border: '1px solid var(--sep)',
  borderRadius: 14,
  overflow: 'hidden',
  fontSize: 13,
};

export default function Panel() {
  const panel = usePanel();
  const { figures, clean } = panel;
  return (
    <main style={frame}>
      <Header closable={panel.closable} onOpen={panel.openMain} onClose={panel.close} />
      <QuickCleanBox
        progress={clean.progress}
        working={clean.working}
        running={clean.running}
        waiting={clean.waiting}
        message={panel.message}
        onClean={clean.start}
      />
      <Meters stats={figures.stats} disk={figures.disk} />
      <AppList stats={figures.stats} onQuit={figures.quit} />
      <MemoryFooter onFreeMemory={panel.freeMemory} onActivityMonitor={panel.openActivityMonitor} />
    </main>
  );
}
