// The hover explanation of a path: what it is, what removing it would do, and
// a safety badge. The explanations are asked once per path for the page's
// whole life (by its data hook); a failed question is asked again at the next
// hover.
import { useState } from 'react';
import { createPortal } from 'react-dom';
import { inkOf, popover, type } from '../styles.js';
import { usePathExplanation } from './usePathExplanation.js';

export const SAFETY_BADGES = Object.freeze({
  safe: { color: 'var(--green)', label: 'Safe to remove' },
  caution: { color: 'var(--amber)', label: 'Your own file, review first' },
  locked: { color: 'var(--red)', label: 'Protected, never removed' },
});

const TIP_WIDTH = 320;
const TIP_MARGIN = 12;
const TIP_ROOM = 150;

export const badgeFor = (safety) => SAFETY_BADGES[safety] ?? SAFETY_BADGES.caution;

// Where the tooltip goes for a pointer at (x, y) in a window of width × height.
export function tooltipPosition(x, y, width, height) {
  const left = Math.max(TIP_MARGIN, Math.min(x + 14, width - TIP_WIDTH - TIP_MARGIN));
  const top = y + 18 + TIP_ROOM > height ? Math.max(TIP_MARGIN, y - 158) : y + 18;
  return { left, top };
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
      <div style={{ ...type.note, marginTop: 4, lineHeight: 1.45 }}>{text(explanation.if_removed)}</div>
    </div>
  );
}

export default function PathTooltip({ path, children }) {
  const [shown, setShown] = useState(false);
  const [position, setPosition] = useState({ left: 0, top: 0 });
  const { explanation, ask } = usePathExplanation(path);

  const place = (e) => setPosition(tooltipPosition(e.clientX, e.clientY, window.innerWidth, window.innerHeight));

  const enter = (e) => {
    place(e);
    setShown(true);
    ask();
  };

  return (
    <span style={{ display: 'contents' }} onMouseEnter={enter} onMouseMove={place} onMouseLeave={() => setShown(false)}>
      {children}
      {shown && explanation ? createPortal(<Tip explanation={explanation} position={position} />, document.body) : null}
    </span>
  );
}
