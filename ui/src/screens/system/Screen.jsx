// System Data, decoded: what the last scan found regrouped by what the user
// can do about it (free safely, decide, keep), the storage macOS keeps for its
// own assets, and the swap notice. Nothing here measures the disk itself.
import HelpPopover from '../../components/HelpPopover.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import SwapBanner from '../../components/SwapBanner.jsx';
import { formatBytes } from '../../format.js';
import { disabledLook, primaryButton, row, screenTitle, secondaryButton, type } from '../../styles.js';
import Figure from './Figure.jsx';
import { SAFE_CATEGORIES } from './model.js';
import SystemAssetsCard from './SystemAssetsCard.jsx';
import SystemDataList from './SystemDataList.jsx';
import { useSystem } from './useSystem.js';

// This screen's help is set a little larger, on the card look of its page.
const helpLook = { border: '1px solid var(--sep)', boxShadow: 'var(--shadow)', fontSize: 13, color: 'inherit' };

export default function SystemScreen({ store, onClean }) {
  const system = useSystem(store);
  const { found, safe, decide, offLimits } = system.figures;
  const { noSafe } = system;
  const cleanSafe = () => onClean([...SAFE_CATEGORIES]);
  const review = (r) => (r.id === 'ai-models' ? store.go('aimodels') : store.goReview(r.id));

  return (
    <ScreenFrame padding="40px 52px 44px">
      <div style={{ maxWidth: 760 }}>
        <div style={{ ...row(12), position: 'relative' }}>
          <h1 style={{ ...screenTitle, fontSize: 32 }}>System Data, decoded</h1>
          <HelpPopover size="large" labelled={false} style={helpLook}>
            macOS hides a lot of storage under &quot;System Data.&quot; This breaks it down so you can see and safely clean the
            parts that are just leftovers.
          </HelpPopover>
        </div>
        <p style={{ fontSize: 15, color: 'var(--text-2)', maxWidth: 600, marginTop: 10, lineHeight: 1.5 }}>
          macOS puts everything it cannot label into &quot;System Data&quot; and does not say what is in there. This is what
          Quvel found on this Mac, sorted by what you can do about it.
        </p>
        <p data-testid="device-line" style={{ ...type.label, marginTop: 8, minHeight: '1.2em' }}>
          {system.deviceLine}
        </p>
        <SwapBanner swap={system.swap} style={{ marginTop: 20, maxWidth: 640 }} />
        <div style={{ display: 'flex', gap: 12, flexWrap: 'wrap', marginTop: 22 }}>
          <Figure label="Found" value={found} line="the three figures below, added up" />
          <Figure
            label="Safe to free"
            value={safe}
            line="caches and logs. They come back on their own"
            color="var(--green-text)"
            dotColor="var(--green)"
          />
          <Figure
            label="Yours to decide"
            value={decide}
            line="you pick what goes, and it goes to the Trash"
            color="var(--amber-text)"
            dotColor="var(--amber)"
          />
          <Figure
            label="Off limits"
            value={offLimits}
            line="mail, messages, app data. Quvel will not touch these"
            color="var(--indigo-text)"
            dotColor="#5e5ce6"
          />
        </div>
        <SystemDataList list={system.rows} total={found} onReview={review} onCleanSafe={noSafe ? null : cleanSafe} />
        <SystemAssetsCard assets={system.assets} />
        <div style={{ display: 'flex', gap: 12, marginTop: 26, flexWrap: 'wrap' }}>
          <button type="button" disabled={noSafe} onClick={cleanSafe} style={{ ...primaryButton, ...disabledLook(noSafe) }}>
            {`Free ${formatBytes(safe)} safely`}
          </button>
          <button type="button" style={secondaryButton} onClick={() => store.go('review')}>
            Review the rest →
          </button>
        </div>
      </div>
    </ScreenFrame>
  );
}
