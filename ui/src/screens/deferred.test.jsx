import { StrictMode } from 'react';
import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { LOAD_FAILED, deferred } from './deferred.js';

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

  it('whose code fails to load says so, and loads it again the next time it is opened', async () => {
    const failed = () => Promise.reject(new Error('Importing a module script failed.'));
    const answers = [failed, failed, async () => ({ default: Shown })];
    let loads = 0;
    const Screen = deferred(() => answers[loads++]());
    // The page's own load after the first frame fails; opening the screen asks once more, and fails too.
    await expect(Screen.preload()).rejects.toThrow('Importing');
    const first = render(
      <StrictMode>
        <Screen label="Trash" />
      </StrictMode>,
    );
    await act(async () => {});
    expect(screen.getByRole('alert').textContent).toBe(LOAD_FAILED);
    expect(loads).toBe(2);
    first.unmount();
    render(<Screen label="Trash" />);
    await act(async () => {});
    expect(screen.getByText('Trash')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(loads).toBe(3);
  });
});
