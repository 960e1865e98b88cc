import { expect, it } from 'vitest';
import { isPanelView } from './view.js';

it.each([
  ['?panel=1', true],
  ['?panel=0', true],
  ['?panel', true],
  ['?x=1&panel=', true],
  ['', false],
  ['?panels=1', false],
  ['?x=panel', false],
])('%j selects the panel: %s', (search, panel) => {
  expect(isPanelView(search)).toBe(panel);
});
