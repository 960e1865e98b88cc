import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import Sparkline, { sparkPoints } from './Sparkline.jsx';

describe('Sparkline', () => {
  it.each([[[]], [undefined]])('before the first value (%j) draws only the placeholder bar', (values) => {
    const { container } = render(<Sparkline values={values} color="var(--green)" />);
    expect(container.querySelector('svg')).toBeNull();
    const bar = container.querySelector('[data-testid="sparkline-placeholder"]');
    expect(bar.style.height).toBe('26px');
    expect(bar.style.background).toBe('var(--track)');
  });

  it('scales to the largest value between y 5 and y 23, never dividing by less than 1', () => {
    expect(sparkPoints([0, 50, 100])).toEqual([
      ['0.0', '23.0'],
      ['64.0', '14.0'],
      ['128.0', '5.0'],
    ]);
    // All zero: a flat line at the bottom, not a division by zero.
    expect(sparkPoints([0, 0])).toEqual([
      ['0.0', '23.0'],
      ['128.0', '23.0'],
    ]);
    expect(sparkPoints([0.5, 'x'])).toEqual([
      ['0.0', '14.0'],
      ['128.0', '23.0'],
    ]);
  });

  it('draws a first value as a level line with its dot at the end', () => {
    const { container } = render(<Sparkline values={[42]} color="var(--green)" />);
    expect(container.querySelector('[data-testid="sparkline-placeholder"]')).toBeNull();
    expect(container.querySelectorAll('path')[1].getAttribute('d')).toBe('M0.0,5.0 L128.0,5.0');
    expect(container.querySelector('circle').getAttribute('cx')).toBe('128.0');
    expect(sparkPoints([0])).toEqual([
      ['0.0', '23.0'],
      ['128.0', '23.0'],
    ]);
  });

  it('draws the line, its fill and the last dot; two lines never share a gradient', () => {
    const { container } = render(
      <>
        <Sparkline values={[1, 3, 2]} color="var(--amber)" />
        <Sparkline values={[1, 3, 2]} color="var(--amber)" />
      </>,
    );
    const [a, b] = container.querySelectorAll('svg');
    const [area, line] = a.querySelectorAll('path');
    expect(line.getAttribute('d')).toBe('M0.0,17.0 L64.0,5.0 L128.0,11.0');
    expect(line.getAttribute('stroke-width')).toBe('1.6');
    expect(area.getAttribute('d')).toBe('M0.0,17.0 L64.0,5.0 L128.0,11.0 L128,26 L0,26 Z');
    const dot = a.querySelector('circle');
    expect([dot.getAttribute('cx'), dot.getAttribute('cy'), dot.getAttribute('r')]).toEqual(['128.0', '11.0', '2.4']);
    const ids = [a, b].map((svg) => svg.querySelector('linearGradient').id);
    expect(ids[0]).toMatch(/^spark-\d{1,3}$/);
    expect(ids[0]).not.toBe(ids[1]);
    expect(area.getAttribute('fill')).toBe(`url(#${ids[0]})`);
  });
});
