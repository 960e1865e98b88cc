// One card of the health monitor: its dot and label, a badge, the figure
// with its unit, its trend line or meter, and a line under it.
import Sparkline from '../../components/Sparkline.jsx';
import { badge as badgeLook, card, row, type } from '../../styles.js';

export function MeterBar({ pct, color }) {
  const width = Math.min(100, Math.max(0, pct));
  return (
    <div style={{ width: '100%', height: 7, borderRadius: 4, background: 'var(--track)', overflow: 'hidden' }}>
      <div data-testid="meter-fill" style={{ width: `${width}%`, height: '100%', borderRadius: 4, background: color, transition: 'width 0.5s' }} />
    </div>
  );
}

const Graph = ({ graph }) =>
  graph.line ? <Sparkline values={graph.line} color={graph.color} /> : <MeterBar pct={graph.meter} color={graph.color} />;

export default function MetricCard({ label, dot, badge, value, unit, graph, foot }) {
  return (
    <section
      aria-label={label}
      data-testid="metric-card"
      style={{ ...card, minHeight: 168, padding: '16px 18px', display: 'flex', flexDirection: 'column' }}
    >
      <div style={{ ...row(8), minHeight: 20 }}>
        <span style={{ width: 8, height: 8, borderRadius: '50%', background: dot, flexShrink: 0 }} />
        <span style={{ fontSize: 11.5, fontWeight: 700, textTransform: 'uppercase', letterSpacing: '0.04em', color: 'var(--text-2)' }}>
          {label}
        </span>
        {badge ? (
          <span data-testid="metric-badge" style={{ ...badgeLook, marginInlineStart: 'auto', color: 'var(--text-2)', whiteSpace: 'nowrap' }}>
            {badge}
          </span>
        ) : null}
      </div>
      <div style={{ display: 'flex', alignItems: 'baseline', gap: 5, marginTop: 10 }} data-testid="metric-value">
        <span style={{ fontSize: 34, fontWeight: 700, letterSpacing: '-0.02em', lineHeight: 1.1 }}>{value}</span>
        {unit ? <span style={{ fontSize: 15, fontWeight: 600, color: 'var(--text-3)' }}>{unit}</span> : null}
      </div>
      <div style={{ flex: 1, minHeight: 30, display: 'flex', alignItems: 'center' }}>
        <Graph graph={graph} />
      </div>
      <div style={type.note} data-testid="metric-foot">
        {foot}
      </div>
    </section>
  );
}
