// The AI models screen's states, as records for the fake bridge (testing/states.js says how
// they are read): a scan that found no models, the sample's, and more models with one picked.
import { DEFAULT_HOME as HOME, SOURCES, hostileSources, sourceResult } from '../../testing/fakeData.js';

export function states() {
  return {
    empty: { fake: { sources: SOURCES.map((s) => sourceResult(s, [])) }, shows: 'No AI models on this Mac' },
    full: { fake: {}, shows: 'Ollama models' },
    picked: { fake: { sources: hostileSources(HOME) }, press: ['Hugging Face hub'], shows: 'Move 2.6 GB to Trash' },
  };
}
