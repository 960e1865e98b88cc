// The modal confirmation every removal passes through: a disc with the icon,
// the title, the body, and "Cancel" beside the confirm button. A click on the
// backdrop cancels; a click inside the panel does not reach it. The dialog
// covers its positioned container and keeps the keyboard inside: it takes the
// focus when it opens (on "Cancel" when it deletes, else on its confirm
// button), Tab and Shift-Tab go round its buttons, Escape cancels, and the
// focus goes back where it was when it closes.
import { useEffect, useId, useRef } from 'react';
import Icon from './Icon.jsx';

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), [tabindex]:not([tabindex="-1"])';

// The next element Tab (or Shift-Tab, `back`) should reach inside `panel`, or
// null when the browser's own move stays inside.
export function trappedTarget(panel, active, back) {
  const items = [...panel.querySelectorAll(FOCUSABLE)];
  if (items.length === 0) return panel;
  const first = items[0];
  const last = items[items.length - 1];
  if (!panel.contains(active)) return back ? last : first;
  if (back && active === first) return last;
  if (!back && active === last) return first;
  return null;
}

function useFocusInside(panelRef, initialRef, onCancel) {
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  useEffect(() => {
    const before = document.activeElement;
    (initialRef.current ?? panelRef.current)?.focus();
    const onKey = (e) => {
      const panel = panelRef.current;
      if (!panel) return;
      if (e.key === 'Escape') {
        // Nothing behind the dialog acts on it (a preview that Escape closes).
        e.preventDefault();
        e.stopPropagation();
        cancel.current();
      } else if (e.key === 'Tab') {
        const target = trappedTarget(panel, document.activeElement, e.shiftKey);
        if (target) {
          e.preventDefault();
          target.focus();
        }
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, [panelRef, initialRef]);
}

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
  const id = useId();
  const panelRef = useRef(null);
  const cancelRef = useRef(null);
  const confirmRef = useRef(null);
  useFocusInside(panelRef, danger ? cancelRef : confirmRef, onCancel);
  return (
    <div style={backdrop} onClick={onCancel} data-testid="confirm-backdrop">
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        aria-describedby={`${id}-body`}
        tabIndex={-1}
        style={{ ...panel, outline: 'none' }}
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
        <h2 id={`${id}-title`} style={{ fontSize: 19, fontWeight: 700 }}>
          {title}
        </h2>
        <p id={`${id}-body`} style={{ fontSize: 13.5, color: 'var(--text-2)', marginTop: 8, lineHeight: 1.45, whiteSpace: 'pre-line' }}>
          {body}
        </p>
        <div style={{ display: 'flex', gap: 10, marginTop: 20 }}>
          <button
            ref={cancelRef}
            type="button"
            style={{ ...button, background: 'transparent', border: '1px solid var(--sep-strong)', color: 'var(--text-1)' }}
            onClick={onCancel}
          >
            Cancel
          </button>
          <button
            ref={confirmRef}
            type="button"
            style={{ ...button, border: 'none', background: danger ? 'var(--red-fill)' : 'var(--accent-fill)', color: '#fff' }}
            onClick={onConfirm}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
