// The downloaded AI models the last scan found. The items are amber, so none
// is ticked for the user, and the clean moves the ticked ones to the Trash.
import CheckBox from '../components/CheckBox.jsx';
import NoticeCard from '../components/NoticeCard.jsx';
import ToggleRow from '../components/ToggleRow.jsx';
import { formatBytes, tildePath } from '../format.js';
import { isCleanRunning } from '../store/clean.js';
import { card, primaryButton, screenSubtitle, screenTitle } from '../styles.js';
import { shownPath } from '../wirePath.js';
import { ellipsis, plural, sizeOf, totalSize } from './common.js';

export const AI_TOOL_NAMES = Object.freeze(['Ollama', 'Hugging Face', 'LM Studio', 'GPT4All', 'PyTorch', 'Whisper']);

const toolList = `${AI_TOOL_NAMES.slice(0, -1).join(', ')} or ${AI_TOOL_NAMES[AI_TOOL_NAMES.length - 1]}`;

function ModelRow({ item, first, ticked, onToggle }) {
  return (
    <ToggleRow
      checked={ticked}
      label={item.name}
      onToggle={onToggle}
      data-testid="model-row"
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 14,
        padding: '14px 18px',
        borderTop: first ? 'none' : '1px solid var(--sep)',
        cursor: 'pointer',
      }}
    >
      <CheckBox checked={ticked} size={16} radius={4} />
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 14, fontWeight: 600, ...ellipsis }}>{item.name}</div>
        <div style={{ fontSize: 12, color: 'var(--text-3)', lineHeight: 1.4, marginTop: 2 }}>{item.reason}</div>
        <div style={{ fontSize: 11.5, color: 'var(--text-3)', marginTop: 2, ...ellipsis }}>{shownPath(tildePath(item.path))}</div>
      </div>
      <div style={{ fontSize: 14.5, fontWeight: 700, textAlign: 'end', minWidth: 78, flexShrink: 0 }}>
        {formatBytes(sizeOf(item))}
      </div>
    </ToggleRow>
  );
}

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
        <div
          style={{
            maxWidth: 860,
            marginTop: 14,
            padding: '12px 16px',
            borderRadius: 12,
            background: 'var(--amber-soft)',
            fontSize: 13,
            lineHeight: 1.5,
          }}
        >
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
          <span style={{ fontSize: 13, color: 'var(--text-2)' }} data-testid="models-line">
            {`${items.length} folder${plural(items.length)}, ${formatBytes(total)} in total.`}
            {none ? '' : ` ${ticked.length} checked.`}
          </span>
        </div>
      </>
    );
  }

  return (
    <div style={{ padding: '36px 44px 120px', animation: 'vl-fade 0.3s ease-out' }}>
      <div style={{ maxWidth: 720 }}>
        <h1 style={screenTitle}>Unused AI models</h1>
        <p style={screenSubtitle}>Model files from Ollama, LM Studio and similar tools. Often the biggest thing on a Mac.</p>
      </div>
      {body}
    </div>
  );
}
