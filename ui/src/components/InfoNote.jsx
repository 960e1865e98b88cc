// A tinted note at the foot of a page: an icon beside a paragraph.
import Icon from './Icon.jsx';

export default function InfoNote({ icon, children, ...rest }) {
  return (
    <div
      {...rest}
      style={{
        display: 'flex',
        gap: 12,
        alignItems: 'flex-start',
        marginTop: 18,
        padding: '14px 16px',
        borderRadius: 12,
        background: 'var(--accent-soft)',
        fontSize: 13,
        lineHeight: 1.5,
      }}
    >
      <Icon name={icon} size={17} color="var(--accent)" style={{ marginTop: 1 }} />
      <p>{children}</p>
    </div>
  );
}
