import { describe, expect, it } from 'vitest';
import { screen } from '@testing-library/react';
import { click, heading } from '../../testing/appHarness.jsx';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

describe('the Tips screen', () => {
  it('lists the three sections, and its links lead to the overview', async () => {
    await showState('tips', 'full');
    expect(heading()).toEqual(['Tips & Info']);
    expect([...document.querySelectorAll('h2')].map((h) => h.textContent)).toEqual([
      'What macOS already does for you', 'Keep your battery healthy', 'Keep your Mac in good shape',
    ]);
    const tips = screen.getAllByTestId('tip').map((t) => t.textContent);
    expect(tips).toHaveLength(11);
    expect(tips[0]).toMatch(/^Memory · macOS manages RAM automatically/);
    expect(tips[3]).toBe('Enable Optimized Battery Charging; avoid constant 100% or full drains.');
    await click('Open Smart Scan →');
    expect(heading()).toEqual(['Overview']);
    await click('Tips & Info');
    await click('Run a Smart Scan →');
    expect(heading()).toEqual(['Overview']);
  });
});

describe("the Tips screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('tips', name));
});
