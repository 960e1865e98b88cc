import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { HOME, HOSTILE_NAMES, click, fake, heading, mountApp, open, runScan, settle } from '../../testing/appHarness.jsx';
import { SOURCES, sampleSourceResults, scanItem, sourceResult } from '../../testing/fakeBridge.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const models = [
  scanItem(`${HOME}/.ollama/models`, 'ai_models', 7_400_000_000, 'amber', 'Ollama models.', 'Ollama models'),
  scanItem(`${HOME}/.cache/huggingface/hub`, 'ai_models', 2_600_000_000, 'amber', 'Hugging Face models.', 'Hugging Face hub'),
];

const withModels = (items) => sampleSourceResults(HOME).map((r) => (r.source === 'ai_models' ? { ...r, items } : r));
const row = (name) => screen.getByRole('checkbox', { name });
const line = () => screen.getByTestId('models-line').textContent;
const button = () => screen.getByRole('button', { name: /to Trash$|^Nothing checked$/ });

describe('the AI models screen', () => {
  it('before a scan has finished asks for one, also while a rescan runs', async () => {
    await mountApp();
    await open('AI models');
    expect(heading()).toEqual(['Unused AI models']);
    expect(screen.getByText('Nothing scanned yet')).toBeTruthy();
    expect(screen.getByText('Run a scan from the Overview to see what is here.')).toBeTruthy();
    await runScan({ results: withModels(models) });
    await open('AI models');
    expect(screen.getAllByTestId('model-row')).toHaveLength(2);
    // A new scan clears the finish time until it ends.
    await open('Overview');
    await click('Rescan');
    await open('AI models');
    expect(screen.getByText('Nothing scanned yet')).toBeTruthy();
    await click('Go to Overview');
    expect(heading()).toEqual(['Overview']);
  });

  it('after a scan without models says that is normal', async () => {
    await mountApp();
    await runScan({ results: SOURCES.map((s) => sourceResult(s, [], s === 'ai_models' ? 'No AI model caches on this Mac' : null)) });
    await open('AI models');
    expect(screen.getByText('No AI models on this Mac')).toBeTruthy();
    expect(
      screen.getByText(
        'Nothing from Ollama, Hugging Face, LM Studio, GPT4All, PyTorch or Whisper. Normal unless you run AI models on this Mac.',
      ),
    ).toBeTruthy();
    expect(screen.queryByText('No AI model caches on this Mac')).toBeNull();
  });

  it('starts with nothing ticked and moves only the ticked models to the Trash', async () => {
    await mountApp();
    await runScan({ results: withModels(models) });
    await open('AI models');
    expect(screen.getAllByTestId('model-row').map((r) => r.getAttribute('aria-checked'))).toEqual(['false', 'false']);
    expect(button().textContent).toBe('Nothing checked');
    expect(button().disabled).toBe(true);
    expect(line()).toBe('2 folders, 10.0 GB in total.');
    fireEvent.click(button());
    await settle();
    expect(fake().count('start_clean')).toBe(0);

    fireEvent.click(row('Hugging Face hub'));
    expect(button().textContent).toBe('Move 2.6 GB to Trash');
    expect(line()).toBe('2 folders, 10.0 GB in total. 1 checked.');
    await click('Move 2.6 GB to Trash');
    expect(fake().lastArgs('start_clean')).toEqual({
      items: [{ path: models[1].path, name: 'Hugging Face hub', category: 'ai_models', size: 2_600_000_000, kind: 'entry' }],
      trashConfirmed: false,
    });
    act(() => fake().runClean(fake().lastArgs('start_clean').items));
    await settle();
    expect(heading()).toEqual(['All done, 2.6 GB moved to the Trash']);
    await click('Done');
    expect(heading()).toEqual(['Unused AI models']);
    expect(screen.getAllByTestId('model-row')).toHaveLength(1);
    expect(row('Ollama models').getAttribute('aria-checked')).toBe('false');
    expect(line()).toBe('1 folder, 7.4 GB in total.');
  });

  it('after the review cleaned the folder that held a model, no longer lists it nor counts it', async () => {
    const torch = scanItem(`${HOME}/.cache/torch`, 'dev_caches', 900_000_000, 'amber', 'Re-downloads packages on demand.');
    const hub = scanItem(`${HOME}/.cache/torch/hub`, 'ai_models', 700_000_000, 'amber', 'Weights.', 'PyTorch hub cache');
    const results = sampleSourceResults(HOME).map((r) =>
      r.source === 'ai_models' ? { ...r, items: [models[0], hub] } : r.source === 'dev_caches' ? { ...r, items: [...r.items, torch] } : r,
    );
    await mountApp();
    await runScan({ results });
    await open('AI models');
    fireEvent.click(row('PyTorch hub cache'));
    await open('Review list');
    fireEvent.click(row('torch'));
    for (const name of ['old-project.zip', 'Screen Recording.mov']) fireEvent.click(row(name));
    await click('Quvel selected');
    const sent = fake().lastArgs('start_clean').items.map((i) => i.path);
    expect(sent).toContain(torch.path);
    expect(sent).not.toContain(hub.path);
    // While it runs, the models' own button waits for it.
    await open('AI models');
    expect(button().disabled).toBe(true);
    act(() => fake().runClean(fake().lastArgs('start_clean').items));
    await settle();
    await open('AI models');
    expect(screen.getAllByTestId('model-row')).toHaveLength(1);
    expect(line()).toBe('1 folder, 7.4 GB in total.');
  });

  it('shares its ticks with the review list', async () => {
    await mountApp();
    await runScan({ results: withModels(models) });
    await open('AI models');
    fireEvent.click(row('Ollama models'));
    await open('Review list');
    expect(row('Ollama models').getAttribute('aria-checked')).toBe('true');
    fireEvent.click(row('Ollama models'));
    fireEvent.click(row('Hugging Face hub'));
    await open('AI models');
    expect(row('Ollama models').getAttribute('aria-checked')).toBe('false');
    expect(row('Hugging Face hub').getAttribute('aria-checked')).toBe('true');
  });

  it('shows hostile names as text', async () => {
    await mountApp();
    await runScan({
      results: withModels(HOSTILE_NAMES.map((n, i) => scanItem(`${HOME}/.ollama/${n}`, 'ai_models', 10 - i, 'amber', n, n))),
    });
    await open('AI models');
    for (const n of HOSTILE_NAMES) {
      expect(screen.getAllByText(n)).toHaveLength(2);
      expect(screen.getByText(`~/.ollama/${n}`)).toBeTruthy();
    }
    await open('Review list');
    for (const n of HOSTILE_NAMES) expect(row(n)).toBeTruthy();
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });
});

describe("the AI models screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('aimodels', name));
});
