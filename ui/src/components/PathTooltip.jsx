// The hover explanation of a path: what it is, what removing it would do, and
// a safety badge. The explanations are asked once per path for the page's
// whole life; a failed question is asked again at the next hover.
import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { api } from '../api.js';
import { inkOf, popover } from '../styles.js';
import { useLatestCall } from './useLatestCall.js';

export const SAFETY_BADGES = Object.freeze({
  safe: { color: 'var(--green)', label: 'Safe to remove' },
  caution: { color: 'var(--amber)', label: 'Your own file, review first' },
  locked: { color: 'var(--red)', label: 'Protected, never removed' },
});

const TIP_WIDTH = 320;
const TIP_MARGIN = 12;
const TIP_ROOM = 150;

export const explainCache = new Map();
// Questions on their way, so that hovers over one path share one call.
const asking = new Map();

export const badgeFor = (safety) => SAFETY_BADGES[safety] ?? SAFETY_BADGES.caution;

// Where the tooltip goes for a pointer at (x, y) in a window of width × height.
export function tooltipPosition(x, y, width, height) {
  const left = Math.max(TIP_MARGIN, Math.min(x + 14, width - TIP_WIDTH - TIP_MARGIN));
  const top = y + 18 + TIP_ROOM > height ? Math.max(TIP_MARGIN, y - 158) : y + 18;
  return { left, top };
}

function explain(path) {
  if (!asking.has(path)) {
    const question = api.explainPath(path).then(
      (answer) => {
        asking.delete(path);
        explainCache.set(path, answer);
        return answer;
      },
      (reason) => {
        asking.delete(path);
        throw reason;
      },
    );
    asking.set(path, question);
  }
  return asking.get(path);
}

const text = (v) => (typeof v === 'string' ? v : '');

function Tip({ explanation, position }) {
  const badge = badgeFor(explanation.safety);
  return (
    <div
      role="tooltip"
      style={{
        position: 'fixed',
        left: position.left,
        top: position.top,
        width: TIP_WIDTH,
        zIndex: 2000,
        pointerEvents: 'none',
        ...popover,
        padding: '12px 14px',
        textAlign: 'start',
      }}
    >
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 6,
          color: inkOf(badge.color),
          fontSize: 10.5,
          fontWeight: 700,
          letterSpacing: '0.05em',
          textTransform: 'uppercase',
        }}
      >
        <span style={{ width: 7, height: 7, borderRadius: '50%', background: badge.color, flexShrink: 0 }} />
        {badge.label}
      </div>
      <div style={{ fontSize: 13, fontWeight: 600, marginTop: 7, lineHeight: 1.4, color: 'var(--text-1)' }}>
        {text(explanation.what)}
      </div>
      <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 4, lineHeight: 1.45 }}>{text(explanation.if_removed)}</div>
    </div>
  );
}

export default function PathTooltip({ path, children }) {
  const [shown, setShown] = useState(false);
  const [position, setPosition] = useState({ left: 0, top: 0 });
  const [explanation, setExplanation] = useState(() => explainCache.get(path) ?? null);
  // Only the explanation of the path shown now counts.
  const asked = useLatestCall();

  useEffect(() => {
    asked.drop();
    setExplanation(explainCache.get(path) ?? null);
  }, [path, asked]);

  const place = (e) => setPosition(tooltipPosition(e.clientX, e.clientY, window.innerWidth, window.innerHeight));

  const enter = (e) => {
    place(e);
    setShown(true);
    const cached = explainCache.get(path);
    if (cached) {
      setExplanation(cached);
      return;
    }
    asked.call(() => explain(path), setExplanation);
  };

  return (
    <span style={{ display: 'contents' }} onMouseEnter={enter} onMouseMove={place} onMouseLeave={() => setShown(false)}>
      {children}
      {shown && explanation ? createPortal(<Tip explanation={explanation} position={position} />, document.body) : null}
    </span>
  );
}
