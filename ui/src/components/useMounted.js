// Whether a component is still on screen, for answers that arrive after it may have gone,
// and calls put off for later that go away with it.
import { useEffect, useRef } from 'react';

// A ref that is true from mounting until unmounting.
export function useMounted() {
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return mounted;
}

// `later(fn, ms)` calls `fn` after `ms` unless the component has gone by then; once it has
// gone, nothing more is scheduled.
export function useLater() {
  const mounted = useMounted();
  const timers = useRef(new Set());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, []);
  const later = (fn, ms) => {
    if (!mounted.current) return;
    const t = setTimeout(() => {
      timers.current.delete(t);
      fn();
    }, ms);
    timers.current.add(t);
  };
  return { mounted, later };
}
