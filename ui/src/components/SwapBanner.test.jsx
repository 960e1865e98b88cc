import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import SwapBanner from './SwapBanner.jsx';

describe('SwapBanner', () => {
  it.each([
    ['no answer', undefined],
    ['no swap', { used_bytes: 0, total_bytes: 0 }],
    ['exactly 2 GiB', { used_bytes: 2 ** 31, total_bytes: 2 ** 32 }],
  ])('stays away with %s', (_, swap) => {
    const { container } = render(<SwapBanner swap={swap} />);
    expect(container.innerHTML).toBe('');
  });

  it('one byte over 2 GiB asks for a restart, with the caller’s margins', () => {
    render(<SwapBanner swap={{ used_bytes: 2 ** 31 + 1, total_bytes: 2 ** 32 }} style={{ marginTop: 20, maxWidth: 640 }} />);
    const banner = screen.getByTestId('swap-banner');
    expect(banner.textContent).toBe(
      'Restart to free 2.1 GB. macOS is holding that much in swap files, and a restart is the only thing that clears them.',
    );
    expect(banner.querySelector('strong').textContent).toBe('Restart to free 2.1 GB.');
    expect(banner.style.background).toBe('var(--amber-soft)');
    expect(banner.style.marginTop).toBe('20px');
    expect(banner.style.maxWidth).toBe('640px');
  });
});
