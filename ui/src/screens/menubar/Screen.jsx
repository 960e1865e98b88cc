// The health monitor: live CPU, memory, disk, network and battery cards with
// trend lines, the memory-boost card, and the busiest process groups, with a
// Quit button where the process can be asked to quit. Read-only apart from
// freeing cached memory and quitting.
import HelpPopover from '../../components/HelpPopover.jsx';
import Icon from '../../components/Icon.jsx';
import MemoryBoost from '../../components/MemoryBoost.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { row, screenSubtitle, screenTitle } from '../../styles.js';
import MetricCard from './MetricCard.jsx';
import { metricCards } from './model.js';
import ProcessTable from './ProcessTable.jsx';
import { useMenuBar } from './useMenuBar.js';

const NO_PROCESSES = Object.freeze([]);

export default function MenuBarScreen() {
  const { poll, health, clear, quit } = useMenuBar();
  return (
    <ScreenFrame>
      <div style={{ ...row(10), position: 'relative' }}>
        <h1 style={screenTitle}>Monitor system health</h1>
        <HelpPopover>
          Every number here is read-only except “Free cached files”. Modern macOS compresses and swaps memory by itself, so a
          dramatic “freed 4 GB!” usually just means your apps have to load it back moments later.
        </HelpPopover>
      </div>
      <p style={{ ...screenSubtitle, maxWidth: 620 }}>
        What your Mac is doing right now, and which apps are using the most memory. Quvel only frees memory when the
        pressure is actually high. macOS handles it the rest of the time.
      </p>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fit, minmax(240px, 1fr))', gap: 14, marginTop: 22 }}>
        {metricCards(poll.health, poll.netRate, poll.series).map((c) => (
          <MetricCard key={c.label} {...c} />
        ))}
      </div>
      <MemoryBoost health={health} onChanged={clear} />
      <ProcessTable procs={health?.processes ?? NO_PROCESSES} onQuit={quit} />
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 10, marginTop: 22, maxWidth: 720, color: 'var(--text-3)' }}>
        <Icon name="info" size={16} style={{ marginTop: 1 }} />
        <p style={{ fontSize: 12.5, lineHeight: 1.5 }}>
          Quitting a heavy app frees the most memory. macOS takes caches and inactive memory back on its own whenever an
          app needs the room. Quvel never force-quits a process, and the same readout opens from the Quvel icon in your
          menu bar.
        </p>
      </div>
    </ScreenFrame>
  );
}
