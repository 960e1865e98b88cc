// An app's icon from its bundle (asked once per page, by its data hook). Until
// an icon is known the box shows the fallback, or an empty track-coloured
// square without one.
import { useAppIcon } from './useAppIcon.js';

export default function AppIcon({ bundle, size, radius = 6, fallback }) {
  const icon = useAppIcon(bundle);
  if (icon) {
    return (
      <img
        src={icon}
        alt=""
        width={size}
        height={size}
        draggable={false}
        data-testid="app-icon"
        style={{ width: size, height: size, borderRadius: radius, flexShrink: 0, display: 'block' }}
      />
    );
  }
  const empty = fallback === undefined || fallback === null;
  return (
    <div
      aria-hidden="true"
      data-testid="app-icon-fallback"
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        flexShrink: 0,
        overflow: 'hidden',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: empty ? 'var(--track)' : undefined,
      }}
    >
      {empty ? null : fallback}
    </div>
  );
}
