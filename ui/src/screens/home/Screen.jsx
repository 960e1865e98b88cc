// The overview: where the last scan stands with the one-click clean, the swap
// and recent-clean notices, the start-up disk by kind of data, five live health
// figures with their trend lines and the memory boost, and facts about the Mac.
import Icon from '../../components/Icon.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import SwapBanner from '../../components/SwapBanner.jsx';
import { row, visuallyHidden } from '../../styles.js';
import AboutMac from './AboutMac.jsx';
import HealthColumn from './HealthColumn.jsx';
import RecentClean from './RecentClean.jsx';
import StatusCard from './StatusCard.jsx';
import StorageDonut from './StorageDonut.jsx';
import { useHome } from './useHome.js';

export default function HomeScreen({ store, onClean }) {
  const { s } = store;
  const home = useHome(store);
  return (
    <ScreenFrame padding="32px 44px 48px">
      <div style={{ maxWidth: 980, margin: '0 auto' }}>
        <h1 style={visuallyHidden}>Overview</h1>
        <StatusCard
          scannedAt={s.scanDoneAt}
          sentence={home.sentence}
          amount={home.amount}
          cleanedSinceScan={s.cleanedSinceScan}
          onClean={() => onClean(home.ids)}
          onScan={() => store.startScan()}
          onReview={() => store.go('review')}
        />
        <SwapBanner swap={home.swap} style={{ marginTop: 14 }} />
        <RecentClean notice={home.recentNotice} job={s.lastCleanJob} />
        <div style={{ display: 'flex', gap: 20, marginTop: 22, flexWrap: 'wrap', alignItems: 'flex-start' }}>
          <StorageDonut disk={s.disk} breakdown={home.breakdown} />
          <HealthColumn health={home.health} netRate={home.netRate} series={home.series} disk={s.disk} refresh={home.refresh} />
        </div>
        <AboutMac device={home.device} />
        <p style={{ ...row(8), marginTop: 22, fontSize: 12.5, color: 'var(--text-3)', lineHeight: 1.45 }}>
          <Icon name="info" size={15} />
          Quvel is a cleaner, not an antivirus. macOS already includes XProtect &amp; Gatekeeper. Nothing is ever deleted
          without your say-so.
        </p>
      </div>
    </ScreenFrame>
  );
}
