// Named line icons on a 24 x 24 grid. Each has up to three layers, drawn in
// this order: rounded rectangles [x, y, w, h, r], circles [cx, cy, r], one path.
const ICONS = {
  logo: { path: 'M20 12a8 8 0 1 1-2.34-5.66M20 4v4.5h-4.5' },
  home: { path: 'M4 11l8-7 8 7M6 9.5V20h4.5v-5.5h3V20H18V9.5' },
  system: { circles: [[12, 12, 8.5]], path: 'M12 7.5V12l3 2' },
  review: { path: 'M10 6.5h10M10 12h10M10 17.5h10M3.5 6.5l1.5 1.5 2.5-2.5M3.5 12l1.5 1.5 2.5-2.5M3.5 17.5l1.5 1.5 2.5-2.5' },
  trash: { path: 'M4 6.5h16M9.5 6.5V4.5h5v2M6 6.5l1 13.5h10l1-13.5M10 10.5v6M14 10.5v6' },
  history: { path: 'M3.5 12a8.5 8.5 0 1 0 2.5-6M3.5 4v4h4M12 8v4.5l3 1.8' },
  settings: {
    circles: [[12, 12, 3]],
    path: 'M12 2.8v2.4M12 18.8v2.4M2.8 12h2.4M18.8 12h2.4M5.5 5.5l1.7 1.7M16.8 16.8l1.7 1.7M5.5 18.5l1.7-1.7M16.8 7.2l1.7-1.7M12 6.5a5.5 5.5 0 1 0 0 11a5.5 5.5 0 1 0 0-11',
  },
  tips: { path: 'M9 18h6M10 21h4M12 3a6 6 0 0 0-3.6 10.8c.7.6 1.1 1.3 1.1 2.2h5c0-.9.4-1.6 1.1-2.2A6 6 0 0 0 12 3z' },
  check: { path: 'M5 12.5l4.5 4.5L19 7.5' },
  smallcheck: { path: 'M7.5 12.5l3 3 6-6.5' },
  lock: { rects: [[5, 10.5, 14, 10, 2.5]], path: 'M8 10.5V7.5a4 4 0 0 1 8 0v3M12 14.5v2.5' },
  arrow: { path: 'M4.5 12h15M13.5 6l6 6-6 6' },
  info: { circles: [[12, 12, 8.5]], path: 'M12 11v5.5M12 7.6v.4' },
  warn: { circles: [[12, 12, 8.5]], path: 'M12 7.5v5.5M12 16.1v.4' },
  sun: {
    circles: [[12, 12, 4]],
    path: 'M12 2.5v2.2M12 19.3v2.2M2.5 12h2.2M19.3 12h2.2M5.3 5.3l1.5 1.5M17.2 17.2l1.5 1.5M5.3 18.7l1.5-1.5M17.2 6.8l1.5-1.5',
  },
  moon: { path: 'M20 14.5A8.5 8.5 0 1 1 9.5 4a7 7 0 0 0 10.5 10.5z' },
  uninstall: {
    rects: [
      [3.5, 3.5, 7, 7, 1.8],
      [13.5, 3.5, 7, 7, 1.8],
      [3.5, 13.5, 7, 7, 1.8],
    ],
    path: 'M17 13.5v7M13.5 17h7',
  },
  duplicates: {
    rects: [
      [3.5, 3.5, 12, 12, 2.5],
      [8.5, 8.5, 12, 12, 2.5],
    ],
  },
  menubar: { rects: [[3, 4.5, 18, 15, 2.5]], circles: [[6.5, 7.5, 0.6], [9, 7.5, 0.6]], path: 'M3 10h18' },
  folder: { path: 'M3.5 7V18a1.5 1.5 0 0 0 1.5 1.5h14a1.5 1.5 0 0 0 1.5-1.5V9a1.5 1.5 0 0 0-1.5-1.5h-7.5L9.5 5H5A1.5 1.5 0 0 0 3.5 6.5z' },
  file: { path: 'M6 3.5h8l4.5 4.5v12.5H6zM14 3.5V8h4.5' },
  photo: { rects: [[3.5, 5, 17, 14, 2.5]], circles: [[15.5, 9.5, 1.6]], path: 'M3.5 16.5l5-5 4.5 4.5 2.5-2.5 5 5' },
  globe: { circles: [[12, 12, 8.5]], path: 'M3.5 12h17M12 3.5c2.5 2.5 3.5 5.3 3.5 8.5s-1 6-3.5 8.5M12 3.5C9.5 6 8.5 8.8 8.5 12s1 6 3.5 8.5' },
  search: { circles: [[10.5, 10.5, 6]], path: 'M15 15l5 5' },
  aimodels: {
    rects: [[6.5, 6.5, 11, 11, 2]],
    path: 'M9.5 3v3.5M14.5 3v3.5M9.5 17.5V21M14.5 17.5V21M3 9.5h3.5M3 14.5h3.5M17.5 9.5H21M17.5 14.5H21M10 10h4v4h-4z',
  },
  spacemap: {
    rects: [
      [3.5, 3.5, 9, 17, 1.5],
      [14, 3.5, 6.5, 7, 1.5],
      [14, 12, 6.5, 4, 1.5],
      [14, 17.5, 6.5, 3, 1],
    ],
  },
  chevup: { path: 'M6 15l6-6 6 6' },
  chevdown: { path: 'M6 9l6 6 6-6' },
};

export const ICON_NAMES = Object.freeze(Object.keys(ICONS));

export default function Icon({ name, size = 17, color, stroke = 1.7, style }) {
  const icon = ICONS[name];
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke={color ?? 'currentColor'}
      strokeWidth={stroke}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      data-icon={name}
      style={{ flexShrink: 0, display: 'block', ...style }}
    >
      {icon?.rects?.map(([x, y, w, h, r], i) => (
        <rect key={`r${i}`} x={x} y={y} width={w} height={h} rx={r} />
      ))}
      {icon?.circles?.map(([cx, cy, r], i) => (
        <circle key={`c${i}`} cx={cx} cy={cy} r={r} />
      ))}
      {icon?.path ? <path d={icon.path} /> : null}
    </svg>
  );
}
