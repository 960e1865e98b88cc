// The navigation column: the brand, the screens' entries with the Trash's
// size (`trashBytes`), and the About and Feedback buttons at its foot;
// `screen` is the one shown, `onGo(id)` shows another.
import BrandMark from '../components/BrandMark.jsx';
import Icon from '../components/Icon.jsx';
import { formatBytes } from '../format.js';
import { navEntries } from '../screens/index.js';
import { badge as badgeLook, grow, row } from '../styles.js';

export function SidebarItem({ active, onClick, icon, label, badge }) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-current={active ? 'page' : undefined}
      style={{
        width: '100%',
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '7px 10px',
        marginBottom: 2,
        border: 'none',
        borderRadius: 8,
        cursor: 'pointer',
        textAlign: 'start',
        fontSize: 13.5,
        fontWeight: 500,
        background: active ? 'var(--accent-fill)' : 'transparent',
        color: active ? '#fff' : 'var(--text-1)',
      }}
    >
      <Icon name={icon} size={17} />
      <span style={{ ...grow, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{label}</span>
      {badge ? (
        <span
          data-testid="sidebar-badge"
          style={{
            ...badgeLook,
            padding: '1px 7px',
            // On the accent fill of the active entry the grey would be unreadable.
            color: active ? '#fff' : 'var(--text-2)',
            background: active ? 'rgba(0, 0, 0, 0.22)' : 'var(--hover)',
          }}
        >
          {badge}
        </span>
      ) : null}
    </button>
  );
}

const footButton = (active) => ({
  flex: 1,
  padding: '5px 0',
  border: 'none',
  borderRadius: 7,
  fontSize: 11,
  color: 'var(--text-3)',
  background: active ? 'var(--hover)' : 'transparent',
  cursor: 'pointer',
});

export default function Sidebar({ screen, onGo, trashBytes, onFeedback }) {
  const item = ({ id, nav }) => (
    <SidebarItem
      key={id}
      active={(nav.activeOn ?? [id]).includes(screen)}
      onClick={() => onGo(id)}
      icon={nav.icon}
      label={nav.label}
      badge={nav.badge === 'trash' && trashBytes > 0 ? formatBytes(trashBytes) : null}
    />
  );

  return (
    <nav
      style={{
        width: 238,
        flexShrink: 0,
        background: 'var(--bg-sidebar)',
        borderInlineEnd: '1px solid var(--sep)',
        padding: '12px 12px 14px',
        overflowY: 'auto',
        display: 'flex',
        flexDirection: 'column',
      }}
    >
      <div style={{ ...row(10), padding: '4px 6px 14px' }}>
        <BrandMark size={34} />
        <div>
          <div style={{ fontSize: 14, fontWeight: 600 }}>Quvel</div>
          <div style={{ fontSize: 11, color: 'var(--text-3)' }}>Macintosh HD</div>
        </div>
      </div>
      {navEntries('upper').map(item)}
      <div style={{ marginTop: 'auto', paddingTop: 12 }}>
        {navEntries('bottom').map(item)}
        <div style={{ display: 'flex', gap: 6, marginTop: 6 }}>
          {navEntries('foot').map(({ id, nav }) => (
            <button key={id} type="button" title={nav.title} style={footButton(screen === id)} onClick={() => onGo(id)}>
              {nav.label}
            </button>
          ))}
          <button
            type="button"
            title="Send feedback or leave a review"
            style={footButton(false)}
            onClick={onFeedback}
          >
            Feedback
          </button>
        </div>
      </div>
    </nav>
  );
}
