// The downloaded AI models the last scan found. The items are amber, so none
// is ticked for the user, and the clean moves the ticked ones to the Trash.
import NoticeCard from '../../components/NoticeCard.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { formatBytes } from '../../format.js';
import { isCleanRunning } from '../../store/clean.js';
import { card, primaryButton, screenSubtitle, screenTitle, tintedNote, type } from '../../styles.js';
import { plural, totalSize } from '../common.js';
import { toolList } from './model.js';
import ModelRow from './ModelRow.jsx';

export default function AiModelsScreen({ store, onClean }) {
  const { s, go } = store;
  const scanned = s.scanDoneAt != null;
  const items = s.sources.get('ai_models')?.items ?? [];
  // What the clean would be sent, each folder once.
  const ticked = store.itemsFor(['ai-models']);
  const running = isCleanRunning(s);
  const tickedTotal = totalSize(ticked);
  const total = totalSize(items);

  let body;
  if (!scanned) {
    body = (
      <NoticeCard
        tone="neutral"
        icon="search"
        title="Nothing scanned yet"
        body="Run a scan from the Overview to see what is here."
        action={{ label: 'Go to Overview', onClick: () => go('home') }}
      />
    );
  } else if (items.length === 0) {
    body = (
      <NoticeCard
        icon="check"
        title="No AI models on this Mac"
        body={`Nothing from ${toolList}. Normal unless you run AI models on this Mac.`}
      />
    );
  } else {
    const none = ticked.length === 0;
    const off = none || running;
    body = (
      <>
        <div style={{ ...card, maxWidth: 860, marginTop: 22, overflow: 'hidden' }}>
          {items.map((item, i) => (
            <ModelRow
              key={`${i}:${item.path}`}
              item={item}
              first={i === 0}
              ticked={store.isSelected(item)}
              onToggle={() => store.toggleReviewItem(item)}
            />
          ))}
        </div>
        <div style={{ ...tintedNote('amber'), maxWidth: 860, marginTop: 14 }}>
          These go to the Trash. After you empty it, getting one back means downloading it again, so nothing is checked for
          you.
        </div>
        <div style={{ display: 'flex', alignItems: 'center', gap: 16, marginTop: 20, flexWrap: 'wrap' }}>
          <button
            type="button"
            disabled={off}
            title={running && !none ? 'A clean is running' : undefined}
            onClick={() => onClean(['ai-models'])}
            style={
              off
                ? { ...primaryButton, background: 'var(--track)', color: 'var(--text-3)', boxShadow: 'none', cursor: 'default' }
                : primaryButton
            }
          >
            {none ? 'Nothing checked' : `Move ${formatBytes(tickedTotal)} to Trash`}
          </button>
          <span style={type.secondary} data-testid="models-line">
            {`${items.length} folder${plural(items.length)}, ${formatBytes(total)} in total.`}
            {none ? '' : ` ${ticked.length} checked.`}
          </span>
        </div>
      </>
    );
  }

  return (
    <ScreenFrame padding="36px 44px 120px">
      <div style={{ maxWidth: 720 }}>
        <h1 style={screenTitle}>Unused AI models</h1>
        <p style={screenSubtitle}>Model files from Ollama, LM Studio and similar tools. Often the biggest thing on a Mac.</p>
      </div>
      {body}
    </ScreenFrame>
  );
}
