// The page's side of the native bridge. Messages go to the shell's `quvel`
// script-message handler and come back as {ok, value} or {ok: false, error};
// events arrive through window.__quvel.dispatch({event, id, payload}).
// Everything here is asynchronous: without the shell every call rejects,
// nothing throws at the call site.

export const NO_BRIDGE = 'Quvel is not connected to its native side in this page.';
export const NO_REPLY = 'The native side did not answer.';

function handler() {
  if (typeof window === 'undefined') return null;
  const h = window.webkit?.messageHandlers?.quvel;
  return h && typeof h.postMessage === 'function' ? h : null;
}

export function hasBridge() {
  return handler() !== null;
}

function reasonText(reason) {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message || NO_REPLY;
  return reason == null ? NO_REPLY : String(reason);
}

async function post(message) {
  const h = handler();
  if (!h) throw NO_BRIDGE;
  let reply;
  try {
    reply = await h.postMessage(message);
  } catch (e) {
    throw reasonText(e);
  }
  if (reply && reply.ok === true) return reply.value;
  throw reasonText(reply?.error);
}

// The shell's injected script owns window.__quvel when it is there; the page
// only adds what is missing, so both can run in either order.
function listenerTable() {
  if (typeof window === 'undefined') return null;
  let q = window.__quvel;
  if (!q || typeof q !== 'object') {
    q = {
      listeners: new Map(),
      dispatch(record) {
        const cb = this.listeners.get(record?.id);
        if (cb) cb(record);
      },
    };
    window.__quvel = q;
  }
  if (!(q.listeners instanceof Map)) q.listeners = new Map();
  if (typeof q.dispatch !== 'function') {
    q.dispatch = function dispatch(record) {
      const cb = this.listeners.get(record?.id);
      if (cb) cb(record);
    };
  }
  return q.listeners;
}

export function invoke(cmd, args = {}) {
  return post({ kind: 'invoke', cmd, args });
}

// Resolves to an unsubscribe function. The handler receives the whole record
// {event, id, payload}. Unsubscribing drops the local callback first, so no
// event reaches the handler afterwards, then tells the shell; it never rejects.
export async function listen(event, handler) {
  if (!hasBridge()) throw NO_BRIDGE;
  const table = listenerTable();
  const id = await post({ kind: 'listen', event });
  table.set(id, (record) => handler(record));
  let done = false;
  return async function unlisten() {
    if (done) return;
    done = true;
    table.delete(id);
    try {
      await post({ kind: 'unlisten', event, id });
    } catch {
      // The callback is gone already; a shell that cannot stop delivering
      // only delivers to nobody.
    }
  };
}

// The settings screen's folder picker: a path, or null when cancelled.
export async function pickFolder(title) {
  const value = await post(Object.freeze({ kind: 'dialog.folder', title }));
  return typeof value === 'string' ? value : null;
}

// Title-strip helpers, called from pointer handlers: failures are dropped.
export function startWindowDrag() {
  return post({ kind: 'window.drag' }).then(
    () => undefined,
    () => undefined,
  );
}

export function toggleWindowZoom() {
  return post({ kind: 'window.zoom' }).then(
    () => undefined,
    () => undefined,
  );
}
