// A small trend line of the last few readings, 128 by 26, with a soft fill
// under it and a dot on the newest value; a placeholder bar before the first.
import { useRef } from 'react';

const WIDTH = 128;
const HEIGHT = 26;

// Gradient ids are shared by the whole page, so two lines never share one.
let counter = 0;
function nextGradientId() {
  counter = (counter + 1) % 1000;
  return `spark-${counter}`;
}

const finite = (v) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};

// The line's points, with one decimal, lowest value at y 23, the largest at 5. A single
// reading is a level line across the whole width.
export function sparkPoints(values) {
  const list = values.map(finite);
  const top = Math.max(1, ...list);
  const level = list.length === 1 ? [list[0], list[0]] : list;
  const last = level.length - 1;
  return level.map((v, i) => [((i / last) * WIDTH).toFixed(1), (23 - (v / top) * 18).toFixed(1)]);
}

export default function Sparkline({ values, color }) {
  const id = useRef(null);
  if (id.current === null) id.current = nextGradientId();
  const list = Array.isArray(values) ? values : [];
  // Until the first reading there is nothing to draw; from it on, the line.
  if (list.length === 0) {
    return (
      <div
        data-testid="sparkline-placeholder"
        aria-hidden="true"
        style={{ width: WIDTH, height: HEIGHT, borderRadius: 6, background: 'var(--track)', opacity: 0.5, flexShrink: 0 }}
      />
    );
  }
  const points = sparkPoints(list);
  const line = points.map(([x, y], i) => `${i === 0 ? 'M' : 'L'}${x},${y}`).join(' ');
  const area = `${line} L${WIDTH},${HEIGHT} L0,${HEIGHT} Z`;
  const [lastX, lastY] = points[points.length - 1];
  return (
    <svg
      width={WIDTH}
      height={HEIGHT}
      viewBox={`0 0 ${WIDTH} ${HEIGHT}`}
      aria-hidden="true"
      data-testid="sparkline"
      style={{ display: 'block', flexShrink: 0, overflow: 'visible' }}
    >
      <defs>
        <linearGradient id={id.current} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor={color} stopOpacity={0.25} />
          <stop offset="100%" stopColor={color} stopOpacity={0.02} />
        </linearGradient>
      </defs>
      <path d={area} fill={`url(#${id.current})`} stroke="none" />
      <path d={line} fill="none" stroke={color} strokeWidth={1.6} strokeLinejoin="round" strokeLinecap="round" />
      <circle cx={lastX} cy={lastY} r={2.4} fill={color} />
    </svg>
  );
}
