import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { HOSTILE_NAMES, fake, settle } from '../testing/appHarness.jsx';
import PathTooltip, { tooltipPosition } from './PathTooltip.jsx';
import { explainCache } from './usePathExplanation.js';

const W = 1180;
const H = 780;

beforeEach(() => explainCache.clear());

function show(path, at = { clientX: 100, clientY: 100 }) {
  render(
    <PathTooltip path={path}>
      <span>{path}</span>
    </PathTooltip>,
  );
  return async () => {
    fireEvent.mouseEnter(screen.getByText(path), at);
    await settle();
  };
}

describe('where the tooltip goes', () => {
  it.each([
    ['beside the pointer', 100, 100, H, { left: 114, top: 118 }],
    ['100 points from the right edge: 12 points inside', W - 100, 100, H, { left: W - 320 - 12, top: 118 }],
    ['near the bottom: above the pointer', 100, H - 100, H, { left: 114, top: H - 258 }],
    ['in a short window: never above 12 points from the top', 100, 120, 280, { left: 114, top: 12 }],
    ['at the left edge: 12 inside', -30, 100, H, { left: 12, top: 118 }],
  ])('%s', (_, x, y, height, expected) => {
    expect(tooltipPosition(x, y, W, height)).toEqual(expected);
  });
});

describe('the path tooltip', () => {
  it.each([
    ['safe', 'Safe to remove', 'var(--green-text)'],
    ['locked', 'Protected, never removed', 'var(--red-text)'],
    ['caution', 'Your own file, review first', 'var(--amber-text)'],
    ['something else', 'Your own file, review first', 'var(--amber-text)'],
  ])('a %s explanation has the badge "%s"', async (safety, label, color) => {
    fake().answer('explain_path', { what: 'What it is.', if_removed: 'What removing does.', safety });
    const hover = show('/Users/ann/x');
    await hover();
    const tip = screen.getByRole('tooltip');
    expect(tip.parentElement).toBe(document.body);
    expect(tip.textContent).toBe(`${label}What it is.What removing does.`);
    // The label is text: the tier colour's text shade (the dot keeps the tier colour).
    expect(tip.firstChild.style.color).toBe(color);
  });

  it('asks once per path, follows the pointer and hides on leaving', async () => {
    const hover = show('/Users/ann/Movies');
    await hover();
    await hover();
    expect(fake().count('explain_path')).toBe(1);
    fireEvent.mouseMove(screen.getByText('/Users/ann/Movies'), { clientX: 300, clientY: 200 });
    expect(screen.getByRole('tooltip').style.left).toBe('314px');
    fireEvent.mouseLeave(screen.getByText('/Users/ann/Movies'));
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('a failed question shows nothing and is asked again at the next hover', async () => {
    fake().reject('explain_path', 'no');
    const hover = show('/Users/ann/Movies');
    await hover();
    expect(screen.queryByRole('tooltip')).toBeNull();
    fake().answer('explain_path', { what: 'Your videos.', if_removed: 'Gone.', safety: 'caution' });
    fireEvent.mouseLeave(screen.getByText('/Users/ann/Movies'));
    await hover();
    expect(fake().count('explain_path')).toBe(2);
    expect(screen.getByRole('tooltip').textContent).toContain('Your videos.');
  });

  it('shows outside text as text', async () => {
    fake().answer('explain_path', { what: HOSTILE_NAMES[0], if_removed: '<b>bold</b>', safety: 'safe' });
    const hover = show('/Users/ann/x');
    await hover();
    expect(screen.getByRole('tooltip').textContent).toContain(HOSTILE_NAMES[0]);
    expect(document.querySelector('img[src="x"], b')).toBeNull();
  });

  it('an answer for a path left behind is not shown for the new one', async () => {
    fake().hold('explain_path');
    const { rerender } = render(
      <PathTooltip path="/a">
        <span>row</span>
      </PathTooltip>,
    );
    fireEvent.mouseEnter(screen.getByText('row'), { clientX: 10, clientY: 10 });
    rerender(
      <PathTooltip path="/b">
        <span>row</span>
      </PathTooltip>,
    );
    await act(() => fake().release('explain_path'));
    expect(screen.queryByRole('tooltip')).toBeNull();
    expect(explainCache.has('/a')).toBe(true);
  });
});
