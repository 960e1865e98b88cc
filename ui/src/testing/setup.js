// Every front-end test runs against a fresh fake of the native side, with
// empty preferences and no home folder learnt yet. Anything the fake could not
// answer as the real side would (an unknown command, a wrong argument, an
// unknown event) fails the test.
import { afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { cleanup } from '@testing-library/react';
import { drainFailures, installFakeBridge, removeFakeBridge } from './fakeBridge.js';
import { resetHome } from '../home.js';
import { preloadScreens } from '../screens/index.js';

// Testing Library only sets this itself when the test globals are enabled.
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

// Files that run without a DOM (build checks) have nothing to set up.
const dom = typeof window !== 'undefined';

// The screens the page loads after its first frame are loaded before any test renders one.
beforeAll(async () => {
  if (dom) await preloadScreens();
});

beforeEach(() => {
  if (!dom) return;
  window.localStorage.clear();
  const root = document.documentElement;
  for (const a of ['data-theme', 'data-dense', 'lang', 'dir', 'style']) root.removeAttribute(a);
  resetHome();
  installFakeBridge();
});

afterEach(() => {
  if (!dom) return;
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeFakeBridge();
  const failures = drainFailures();
  if (failures.length) throw new Error(`fake bridge: ${failures.join('; ')}`);
});
