// The modal confirmation every removal passes through: a disc with the icon,
// the title, the body, and "Cancel" beside the confirm button. A click on the
// backdrop cancels; a click inside the panel does not reach it. The dialog
// covers its positioned container and has no keyboard handling of its own.
import Icon from './Icon.jsx';

const backdrop = {
  position: 'absolute',
  inset: 0,
  zIndex: 1000,
  background: 'rgba(0, 0, 0, 0.32)',
  backdropFilter: 'blur(2px)',
  WebkitBackdropFilter: 'blur(2px)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
};

const panel = {
  width: 400,
  maxWidth: '90%',
  background: 'var(--bg-window)',
  border: '1px solid var(--sep)',
  borderRadius: 16,
  boxShadow: 'var(--shadow)',
  padding: '26px 24px 20px',
  textAlign: 'center',
  animation: 'vl-dlg 0.18s ease-out',
};

const button = {
  flex: 1,
  padding: '10px 0',
  borderRadius: 10,
  fontSize: 13.5,
  fontWeight: 600,
  cursor: 'pointer',
};

export default function ConfirmDialog({ title, body, confirmLabel, danger, icon, onConfirm, onCancel }) {
  const tint = danger ? 'var(--red)' : 'var(--accent)';
  return (
    <div style={backdrop} onClick={onCancel} data-testid="confirm-backdrop">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="vl-confirm-title"
        style={panel}
        onClick={(e) => e.stopPropagation()}
      >
        <div
          style={{
            width: 54,
            height: 54,
            borderRadius: '50%',
            margin: '0 auto 14px',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            background: danger ? 'var(--red-soft)' : 'var(--accent-soft)',
            color: tint,
          }}
        >
          <Icon name={icon} size={26} />
        </div>
        <h2 id="vl-confirm-title" style={{ fontSize: 19, fontWeight: 700 }}>
          {title}
        </h2>
        <p style={{ fontSize: 13.5, color: 'var(--text-2)', marginTop: 8, lineHeight: 1.45, whiteSpace: 'pre-line' }}>{body}</p>
        <div style={{ display: 'flex', gap: 10, marginTop: 20 }}>
          <button
            type="button"
            style={{ ...button, background: 'transparent', border: '1px solid var(--sep-strong)', color: 'var(--text-1)' }}
            onClick={onCancel}
          >
            Cancel
          </button>
          <button type="button" style={{ ...button, border: 'none', background: tint, color: '#fff' }} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
