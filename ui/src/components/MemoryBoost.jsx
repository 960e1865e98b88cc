// The memory-boost card: frees the file cache macOS holds (after its password
// prompt), and when pressure stays up offers to quit the app that holds the
// most memory, where it can be asked. `onChanged` tells the caller to refresh
// its figures: after each free that went through, and 900 ms after a quit was
// asked for.
import { formatBytes } from '../format.js';
import { badge, card, grow, row, smallButton, smallFilledButton, smallLinkButton, type } from '../styles.js';
import HealthStep from './HealthStep.jsx';
import IconTile from './IconTile.jsx';
import { pressureLevel } from './pressure.js';
import { useMemoryBoost } from './useMemoryBoost.js';

const textButton = { ...smallLinkButton, padding: '7px 4px' };

export default function MemoryBoost({ health, onChanged }) {
  const level = pressureLevel(health?.pressure);
  const cached = health?.mem_cached ?? 0;
  const leader = health?.mem_leader ?? null;
  const pressured = level.id !== 'normal';
  const { message, freedTotal, freedOnce, busy, free, quitLeader } = useMemoryBoost(leader, onChanged);

  let step1Action;
  if (!freedOnce) {
    const off = cached === 0 || busy;
    const label = cached === 0 ? 'Nothing cached' : busy ? 'Freeing…' : 'Free cached files';
    step1Action = (
      <button type="button" disabled={off} onClick={free} style={smallFilledButton(off)}>
        {label}
      </button>
    );
  } else {
    step1Action = (
      <button type="button" disabled={busy} onClick={free} style={{ ...textButton, cursor: busy ? 'default' : 'pointer' }}>
        {busy ? 'Freeing…' : 'Free again'}
      </button>
    );
  }

  const step1Detail = freedOnce
    ? `Freed ${formatBytes(freedTotal)} so far. macOS re-caches files as you work, so the amount held climbs straight back. That is the cache working, not the release failing.`
    : `This frees memory, not disk space. macOS is holding ${formatBytes(cached)} of file data so re-opening is instant. Releasing it is harmless, but it will not speed anything up.`;

  const count = leader?.count ?? 0;

  return (
    <section aria-label="Memory health" data-testid="memory-boost" style={{ ...card, padding: '16px 18px', marginTop: 12 }}>
      <div style={row(12)}>
        <IconTile name="menubar" size={34} color="var(--green)" background="var(--green-soft)" />
        <div style={grow}>
          <div style={{ ...row(8), flexWrap: 'wrap' }}>
            <span style={{ fontSize: 14.5, fontWeight: 700 }}>Memory health</span>
            <span data-testid="pressure-pill" style={{ ...badge, color: level.text }}>
              {level.label}
            </span>
          </div>
          <div style={{ ...type.note, marginTop: 3 }}>
            {health
              ? `${formatBytes(health.mem_used)} of RAM in use · ${formatBytes(health.mem_inactive)} inactive`
              : 'Measuring memory…'}
          </div>
        </div>
      </div>
      <div style={{ marginTop: 6 }}>
        <HealthStep
          marker="1"
          done={freedOnce}
          title="Free cached files from memory"
          detail={step1Detail}
          action={step1Action}
        />
        {freedOnce && pressured && leader ? (
          <HealthStep
            marker="2"
            done={false}
            title="Release the memory that matters"
            detail={`Pressure is still ${level.label.toLowerCase()}. ${leader.name} holds ${formatBytes(leader.mem_bytes)} of RAM across ${count} ${count === 1 ? 'process' : 'processes'}, far more than the cache, and it stays freed. This is what actually relieves pressure.`}
            action={
              leader.quittable === true ? (
                <button type="button" onClick={quitLeader} style={smallButton}>
                  {`Quit ${leader.name}`}
                </button>
              ) : null
            }
          />
        ) : null}
      </div>
      {freedOnce && !pressured ? (
        <p style={{ fontSize: 12.5, color: 'var(--green-text)', marginTop: 6 }}>
          Pressure is back to normal. Nothing further is worth doing.
        </p>
      ) : null}
      {message ? (
        <p role="status" data-testid="boost-message" style={{ fontSize: 12.5, color: 'var(--amber-text)', marginTop: 8, lineHeight: 1.45 }}>
          {message}
        </p>
      ) : null}
    </section>
  );
}
