// The start-up disk by kind of data, as a ring with its legend; the disk's
// own used and free space until the breakdown has been measured.
import SectionLabel from '../../components/SectionLabel.jsx';
import { formatBytes } from '../../format.js';
import { card, centred, row, type } from '../../styles.js';
import { ellipsis } from '../common.js';
import { centreSize, storageSegments, storageWhole } from './model.js';

export default function StorageDonut({ disk, breakdown }) {
  const segments = storageSegments(disk, breakdown);
  const totalText = formatBytes(disk?.total_bytes);
  const whole = storageWhole(disk, breakdown);
  const circumference = 2 * Math.PI * 60;
  let before = 0;
  return (
    <section data-testid="storage-donut" style={{ ...card, width: 268, flexShrink: 0, padding: '18px 20px' }}>
      <SectionLabel as="h2" look="spaced" style={{ fontSize: 11.5, marginBottom: 10 }}>
        Macintosh HD
      </SectionLabel>
      <div style={{ position: 'relative', width: 132, height: 132, margin: '4px auto 0' }}>
        <svg width={132} height={132} viewBox="0 0 150 150" aria-hidden="true" style={{ display: 'block', transform: 'rotate(-90deg)' }}>
          <circle cx={75} cy={75} r={60} fill="none" stroke="var(--track)" strokeWidth={17} />
          {segments.map((seg) => {
            const length = (seg.bytes / whole) * circumference;
            const offset = -before * circumference;
            before += seg.bytes / whole;
            return (
              <circle
                key={seg.name}
                data-segment={seg.name}
                cx={75}
                cy={75}
                r={60}
                fill="none"
                stroke={seg.color}
                strokeWidth={17}
                strokeDasharray={`${length} ${circumference - length}`}
                strokeDashoffset={offset}
              />
            );
          })}
        </svg>
        <div style={{ ...centred, position: 'absolute', inset: 0, flexDirection: 'column' }}>
          <span data-testid="donut-total" style={{ fontSize: centreSize(totalText), fontWeight: 700, letterSpacing: '-0.01em', whiteSpace: 'nowrap' }}>
            {totalText}
          </span>
          <span style={type.caption}>total</span>
        </div>
      </div>
      <ul style={{ listStyle: 'none', marginTop: 16, display: 'flex', flexDirection: 'column', gap: 7 }}>
        {segments.map((seg) => (
          <li key={seg.name} data-testid="legend-row" style={{ ...row(8), fontSize: 12.5 }}>
            <span style={{ width: 9, height: 9, borderRadius: 2.5, background: seg.color, flexShrink: 0 }} />
            <span style={{ flex: 1, color: 'var(--text-2)', ...ellipsis }}>{seg.name}</span>
            <span style={{ fontWeight: 600 }}>{formatBytes(seg.bytes)}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
