// api.js hands on only replies of the kind the wire contract gives each
// command; any other shape rejects with the bridge's sentence for a reply it
// cannot read.
import { describe, expect, it } from 'vitest';
import { api } from './api.js';
import { NO_REPLY, invoke } from './bridge.js';
import { activeFake, defaultAnswers } from './testing/fakeBridge.js';
import { COMMANDS, sampleObject, sampleValues } from './testing/wire.js';

function kindOf(reply) {
  if (reply === 'bool') return 'bool';
  if (reply === 'text') return 'text';
  if (reply === 'u32' || reply === 'u64') return 'count';
  return reply.endsWith('[]') ? 'list' : 'record';
}

// Values that look close to the kind but are not of it.
const WRONG = {
  list: [null, {}, 'a', 0],
  record: [null, [], 'a', 0, true],
  text: [null, 0, [], {}],
  bool: [null, 0, 'true', {}],
  count: [null, -1, 1.5, '3', 2 ** 53, {}],
};

const answered = COMMANDS.filter((c) => c.reply !== 'null');

describe('replies of the wrong shape', () => {
  it.each(answered)('$api rejects every wrong shape of its $reply reply, and hands on a right one unchanged', async (command) => {
    const fake = activeFake();
    const call = () => api[command.api](...sampleValues(command));
    for (const wrong of WRONG[kindOf(command.reply)]) {
      fake.answer(command.name, () => wrong);
      await expect(call()).rejects.toBe(NO_REPLY);
    }
    fake.answer(command.name, defaultAnswers()[command.name]);
    const right = await invoke(command.name, sampleObject(command));
    fake.answer(command.name, right);
    await expect(call()).resolves.toEqual(right);
  });

  it('leaves the replies of commands that answer nothing alone, and a rejection its own sentence', async () => {
    const fake = activeFake();
    fake.answer('start_scan', () => 'anything');
    await expect(api.startScan()).resolves.toBe('anything');
    fake.reject('list_trash', 'The Trash could not be read.');
    await expect(api.listTrash()).rejects.toBe('The Trash could not be read.');
  });
});
