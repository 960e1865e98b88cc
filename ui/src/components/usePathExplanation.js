// What a path is and what removing it would do, as the hover tip shows it. The
// explanations are asked once per path for the page's whole life; a failed
// question is asked again the next time.
import { useEffect, useState } from 'react';
import { api } from '../api.js';
import { askOnce } from './askOnce.js';
import { useLatestCall } from './useLatestCall.js';

const explanations = askOnce((path) => api.explainPath(path));
export const explainCache = explanations.known;

// `explanation`: the answer for `path` once known, else null; `ask()` asks for it unless
// it is known already.
export function usePathExplanation(path) {
  const [explanation, setExplanation] = useState(() => explainCache.get(path) ?? null);
  // Only the explanation of the path shown now counts.
  const asked = useLatestCall();

  useEffect(() => {
    asked.drop();
    setExplanation(explainCache.get(path) ?? null);
  }, [path, asked]);

  const ask = () => {
    const cached = explainCache.get(path);
    if (cached) {
      setExplanation(cached);
      return;
    }
    asked.call(() => explanations.answer(path), setExplanation);
  };
  return { explanation, ask };
}
