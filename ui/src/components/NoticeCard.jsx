// A centred card that says why a screen has nothing to list.
import { card, linkButton } from '../styles.js';
import Icon from './Icon.jsx';

export default function NoticeCard({ icon, title, body, action, tone = 'good' }) {
  const good = tone !== 'neutral';
  return (
    <div
      data-testid="notice"
      style={{ ...card, maxWidth: 620, marginTop: 26, padding: '28px 28px 26px', textAlign: 'center' }}
    >
      <div
        style={{
          width: 46,
          height: 46,
          borderRadius: 14,
          margin: '0 auto 14px',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          background: good ? 'var(--green-soft)' : 'var(--hover)',
          color: good ? 'var(--green)' : 'var(--text-3)',
        }}
      >
        <Icon name={icon} size={23} />
      </div>
      <div style={{ fontSize: 17, fontWeight: 600 }}>{title}</div>
      <p style={{ fontSize: 13.5, color: 'var(--text-2)', lineHeight: 1.55, marginTop: 6 }}>{body}</p>
      {action ? (
        <button type="button" style={{ ...linkButton, marginTop: 12, fontSize: 13.5 }} onClick={action.onClick}>
          {action.label}
        </button>
      ) : null}
    </div>
  );
}
