// What a path is and what removing it would do, as the hover tip shows it. The
// explanations are asked once per path for the page's whole life; a failed
// question is asked again the next time.
import { useEffect, useState } from 'react';
import { api } from '../api.js';
import { useLatestCall } from './useLatestCall.js';

export const explainCache = new Map();
// Questions on their way, so that hovers over one path share one call.
const asking = new Map();

function explain(path) {
  if (!asking.has(path)) {
    const question = api.explainPath(path).then(
      (answer) => {
        asking.delete(path);
        explainCache.set(path, answer);
        return answer;
      },
      (reason) => {
        asking.delete(path);
        throw reason;
      },
    );
    asking.set(path, question);
  }
  return asking.get(path);
}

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
    asked.call(() => explain(path), setExplanation);
  };
  return { explanation, ask };
}
