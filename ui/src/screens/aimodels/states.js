// The AI models screen's states, as records for the fake bridge (testing/states.js says how
// they are read): a scan that found no models, and the sample's.
import { SOURCES, sourceResult } from '../../testing/fakeData.js';

export function states() {
  return {
    empty: { fake: { sources: SOURCES.map((s) => sourceResult(s, [])) }, shows: 'No AI models on this Mac' },
    full: { fake: {}, shows: 'Ollama models' },
  };
}
