import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { deferred } from './deferred.js';

const Shown = ({ label }) => <p>{label}</p>;

describe('a screen loaded after the first frame', () => {
  it('draws in its first render once its code is loaded, with the props it was given', async () => {
    const Screen = deferred(async () => ({ default: Shown }));
    await Screen.preload();
    render(<Screen label="Trash" />);
    expect(screen.getByText('Trash')).toBeTruthy();
  });

  it('opened before its code arrived, draws once it does, loading it once', async () => {
    let loads = 0;
    let arrive;
    const Screen = deferred(() => {
      loads += 1;
      return new Promise((resolve) => {
        arrive = () => resolve({ default: Shown });
      });
    });
    render(<Screen label="History" />);
    expect(screen.queryByText('History')).toBeNull();
    Screen.preload();
    await act(async () => arrive());
    expect(screen.getByText('History')).toBeTruthy();
    expect(loads).toBe(1);
  });
});
