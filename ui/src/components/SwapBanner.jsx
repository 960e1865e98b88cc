// The notice about swap that only a restart clears. Draws nothing until swap
// in use passes 2 GiB.
import { formatBytes } from '../format.js';

export const SWAP_NOTICE_BYTES = 2 * 1024 ** 3;

export default function SwapBanner({ swap, style }) {
  const used = swap?.used_bytes ?? 0;
  if (used <= SWAP_NOTICE_BYTES) return null;
  return (
    <div
      role="status"
      data-testid="swap-banner"
      style={{
        padding: '12px 16px',
        borderRadius: 12,
        background: 'var(--amber-soft)',
        color: 'var(--text-1)',
        fontSize: 13,
        lineHeight: 1.5,
        ...style,
      }}
    >
      <strong style={{ fontWeight: 700 }}>{`Restart to free ${formatBytes(used)}.`}</strong>{' '}
      macOS is holding that much in swap files, and a restart is the only thing that clears them.
    </div>
  );
}
