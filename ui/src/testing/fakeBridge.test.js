import { describe, expect, it } from 'vitest';
import { invoke, listen } from '../bridge.js';
import { SOURCES, activeFake, drainFailures, installFakeBridge } from './fakeBridge.js';
import { COMMANDS, sampleObject } from './wire.js';

describe('the fake bridge', () => {
  it('answers every command with a record of the right shape', async () => {
    const fake = activeFake();
    const answers = {};
    for (const command of COMMANDS) answers[command.name] = await invoke(command.name, sampleObject(command));
    expect(Object.keys(answers)).toHaveLength(47);
    expect(fake.failures).toEqual([]);
    expect(Object.keys(answers.disk_stats)).toEqual(['total_bytes', 'free_bytes']);
    expect(Object.keys(answers.get_settings)).toEqual(['clean_method', 'auto_empty_days', 'whitelist', 'updates_auto', 'unprotected']);
    expect(answers.builtin_protected).toHaveLength(8);
    expect(answers.home_dir).toBe('/Users/ann');
    expect(answers.list_space.path).toBe('/Users/ann/Library');
  });

  it('records an unknown command as a failure and rejects as the shell does', async () => {
    await expect(invoke('start_scna')).rejects.toBe('Command start_scna not found');
    expect(drainFailures()).toEqual(['unknown command start_scna']);
  });

  it('refuses arguments the native dispatcher would refuse, with its sentence', async () => {
    await expect(invoke('start_clean', { items: [] })).rejects.toBe(
      'invalid args `trashConfirmed` for command `start_clean`: command start_clean missing required key trashConfirmed',
    );
    await expect(invoke('quit_app', { pid: '42' })).rejects.toBe(
      'invalid args `pid` for command `quit_app`: invalid type: string "42", expected i32',
    );
    await expect(invoke('start_clean', { items: [{ path: '/x' }], trashConfirmed: false })).rejects.toMatch(/^invalid args `items`/);
    expect(drainFailures()).toHaveLength(3);
  });

  it('answers "Command … not found" for a command not registered yet, without a failure', async () => {
    installFakeBridge({ missing: ['check_update'] });
    await expect(invoke('check_update')).rejects.toBe('Command check_update not found');
    activeFake().notFound('install_update');
    await expect(invoke('install_update')).rejects.toBe('Command install_update not found');
    expect(activeFake().failures).toEqual([]);
  });

  it('rejects with a given sentence, and answers what a test sets', async () => {
    installFakeBridge({ rejects: { purge_memory: 'Cancelled. Nothing was changed.' }, answers: { mem_stats: { pressure: 'high' } } });
    await expect(invoke('purge_memory')).rejects.toBe('Cancelled. Nothing was changed.');
    await expect(invoke('mem_stats')).resolves.toEqual({ pressure: 'high' });
    activeFake().answer('purge_memory', () => Promise.resolve(5));
    await expect(invoke('purge_memory')).resolves.toBe(5);
    activeFake().answer('swap_info', () => {
      throw 'sentence';
    });
    await expect(invoke('swap_info')).rejects.toBe('sentence');
  });

  it('holds answers until released', async () => {
    const fake = activeFake();
    fake.hold('has_full_disk_access');
    let answer = 'none';
    const first = invoke('has_full_disk_access').then((v) => (answer = v));
    const second = invoke('has_full_disk_access');
    await Promise.resolve();
    expect(fake.pending('has_full_disk_access')).toBe(2);
    expect(answer).toBe('none');
    await fake.release('has_full_disk_access', false);
    await first;
    expect(answer).toBe(false);
    await expect(second).resolves.toBe(false);
    await expect(invoke('has_full_disk_access')).resolves.toBe(true);
  });

  it('keeps settings between set_settings and get_settings, defaults for missing keys', async () => {
    await invoke('set_settings', { settings: { clean_method: 'trash', auto_empty_days: 30 } });
    await invoke('set_protection', { key: 'Documents', on: false });
    expect(await invoke('get_settings')).toEqual({
      clean_method: 'trash',
      auto_empty_days: 30,
      whitelist: [],
      updates_auto: true,
      unprotected: ['Documents'],
    });
    const entries = await invoke('builtin_protected');
    expect(entries.find((e) => e.key === 'Documents').on).toBe(false);
    await expect(invoke('set_protection', { key: 'Music', on: false })).rejects.toBe('Music is not one of the built-in protections');
  });

  it('emits to every listener of the event and flags unknown events', async () => {
    const fake = activeFake();
    const got = [];
    await listen('scan://current', (r) => got.push(r.payload));
    await listen('scan://current', (r) => got.push(`again ${r.payload}`));
    expect(fake.emit('scan://current', 'logs')).toBe(2);
    expect(got).toEqual(['logs', 'again logs']);
    expect(fake.emit('scan://finished', null)).toBe(0);
    expect(drainFailures()).toEqual(['emit of unknown event scan://finished']);
  });

  it('runs the jobs on its own when asked to', async () => {
    installFakeBridge({ jobs: true });
    const sources = [];
    let summary = null;
    await listen('scan://source', (r) => sources.push(r.payload.source));
    await listen('scan://done', (r) => (summary = r.payload));
    await invoke('start_scan');
    await new Promise((r) => setTimeout(r, 5));
    expect(sources).toEqual([...SOURCES]);
    expect(summary).toEqual({ total_bytes: 38_546_900_000, sources_done: 15, sources_skipped: 1, full_disk_access: true });
  });

  it('runs only the jobs it is told of', async () => {
    installFakeBridge({ jobs: ['start_scan'] });
    const seen = [];
    for (const event of ['scan://done', 'dupes://done']) await listen(event, (r) => seen.push(r.event));
    await invoke('start_scan');
    await invoke('start_duplicates_scan');
    await new Promise((r) => setTimeout(r, 5));
    expect(seen).toEqual(['scan://done']);
  });

  it('a simulated clean reports trash without confirmation as skipped', () => {
    const fake = activeFake();
    const records = [];
    fake.subscriptions.set(99, 'clean://progress');
    window.__quvel.listeners.set(99, (r) => records.push(r.payload));
    fake.runClean([{ path: '/Users/ann/.Trash/a', name: 'a', category: 'trash', size: 3 }], false);
    expect(records[0].verb).toBe('skipped');
    expect(records[0].detail).toBe('Refused: emptying the Trash requires explicit confirmation');
  });
});
