import { describe, it } from 'vitest';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

describe("the all-clean screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('allclean', name));
});
