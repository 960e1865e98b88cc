// One install of a newer version, followed through its progress events:
//
//     const { state, install } = useUpdater();
//     state.phase: "idle" | "downloading" {received, total} | "ready" {version} | "error" {message}
//
// Each owner has its own instance; a finished install stays finished until the
// owner is created anew. When the owner goes away the instance stops changing
// and ends its subscription; the native side's download goes on regardless.
import { useCallback, useEffect, useRef, useState } from 'react';
import { api, failureText } from '../api.js';
import { useMounted } from '../components/useMounted.js';

export const IDLE = Object.freeze({ phase: 'idle' });

const count = (v) => {
  const n = Number(v);
  return Number.isFinite(n) && n > 0 ? n : 0;
};

export function useUpdater() {
  const [state, setState] = useState(IDLE);
  const started = useRef(false);
  const alive = useMounted();
  const unlisten = useRef(null);

  useEffect(() => {
    return () => {
      const stop = unlisten.current;
      unlisten.current = null;
      stop?.();
    };
  }, []);

  const install = useCallback(async () => {
    if (started.current) return;
    started.current = true;
    const set = (next) => {
      if (alive.current) setState(next);
    };
    set({ phase: 'downloading', received: 0, total: 0 });
    let stop = null;
    try {
      stop = await api.onUpdateProgress((p) =>
        set((prev) => (prev.phase === 'downloading' ? { phase: 'downloading', received: count(p?.received), total: count(p?.total) } : prev)),
      );
    } catch {
      // Without progress the install still runs; the bar just waits.
    }
    if (!alive.current) {
      stop?.();
      return;
    }
    unlisten.current = stop;
    try {
      const version = await api.installUpdate();
      set({ phase: 'ready', version });
    } catch (reason) {
      set({ phase: 'error', message: failureText(reason) });
    } finally {
      if (unlisten.current === stop) unlisten.current = null;
      stop?.();
    }
  }, []);

  return { state, install };
}
