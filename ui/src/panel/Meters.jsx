// The meters: CPU, memory (in the pressure level's colour) and disk used, and
// the memory pressure row under them. Before the first figures every meter
// reads 0% and the pressure Normal.
import { pressureLevel } from '../components/pressure.js';
import { formatBytes } from '../format.js';
import { grow, row, type } from '../styles.js';
import { diskUsedPct, meterPct } from './model.js';
import { section } from './styles.js';

function Meter({ label, pct, color, note }) {
  return (
    <div style={grow} data-testid="meter">
      <div style={{ ...type.caption, fontWeight: 600 }}>{label}</div>
      <div style={{ fontSize: 22, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 2 }} data-testid="meter-value">
        {`${pct}%`}
      </div>
      <div style={{ height: 5, borderRadius: 3, background: 'var(--track)', marginTop: 6, overflow: 'hidden' }}>
        <div style={{ width: `${pct}%`, height: '100%', borderRadius: 3, background: color, transition: 'width 0.5s' }} />
      </div>
      {note ? <div style={{ fontSize: 11, color: 'var(--text-3)', marginTop: 5 }}>{note}</div> : null}
    </div>
  );
}

function PressureRow({ level }) {
  return (
    <section style={{ ...section, ...row(9) }} data-testid="panel-pressure">
      <span style={{ width: 9, height: 9, borderRadius: '50%', background: level.dot, flexShrink: 0 }} />
      <span style={{ flex: 1, color: 'var(--text-2)' }}>Memory pressure</span>
      <span style={{ fontWeight: 700, color: level.text }}>{level.label}</span>
    </section>
  );
}

// `stats` and `disk`: the last answers, null before the first.
export default function Meters({ stats, disk }) {
  const level = pressureLevel(stats?.pressure);
  return (
    <>
      <section style={{ ...section, display: 'flex', gap: 14 }}>
        <Meter label="CPU" pct={meterPct(stats?.cpu_pct ?? 0)} color="var(--accent)" />
        <Meter label="Memory" pct={meterPct(stats?.mem_used_pct ?? 0)} color={level.dot} />
        <Meter
          label="Disk used"
          pct={diskUsedPct(disk)}
          color="var(--green)"
          note={disk ? `${formatBytes(disk.free_bytes)} free` : null}
        />
      </section>
      <PressureRow level={level} />
    </>
  );
}
