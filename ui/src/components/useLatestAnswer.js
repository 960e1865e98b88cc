// One command's answer for a component, kept only while it is the latest:
//
//     const assets = useLatestAnswer(() => api.systemAssets(), s.cleanEnds);
//     assets.answered ? assets.value : 'Measuring…'
//
// `ask` is called when the component mounts and again whenever `key` changes
// (compared with Object.is); the answer of an earlier call that arrives late,
// or any answer that arrives after the component went away, is dropped. The
// value stays until a newer answer replaces it. A rejection keeps the value
// and gives its reason as `error`. Strict mode's second mount asks nothing new.
import { useEffect, useRef, useState } from 'react';
import { useMounted } from './useMounted.js';

const NOT_ASKED = Symbol('not asked');

export function useLatestAnswer(ask, key = null) {
  const [state, setState] = useState({ value: undefined, answered: false, error: null, key: undefined });
  const askRef = useRef(ask);
  askRef.current = ask;
  const mounted = useMounted();
  const askedFor = useRef(NOT_ASKED);
  const latest = useRef(0);

  useEffect(() => {
    if (Object.is(askedFor.current, key)) return;
    askedFor.current = key;
    const mine = ++latest.current;
    const current = () => mounted.current && mine === latest.current;
    let answer;
    try {
      answer = Promise.resolve(askRef.current());
    } catch (error) {
      answer = Promise.reject(error);
    }
    answer.then(
      (value) => {
        if (current()) setState({ value, answered: true, error: null, key });
      },
      (error) => {
        if (current()) setState((prev) => ({ ...prev, error: error ?? 'failed', key }));
      },
    );
  }, [key]);

  return state;
}
