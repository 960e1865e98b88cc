// @vitest-environment node
// Who may reach the native side: the data hooks call `api`, layouts and parts
// take props, and a screen's model stays pure (nothing it imports, however
// far down, reaches api.js).
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const SRC = dirname(fileURLToPath(import.meta.url));
const API = join(SRC, 'api.js');

function sources(folder = SRC) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.jsx?$/.test(entry.name) && !/\.test\.jsx?$/.test(entry.name) ? [path] : [];
  });
}

// The modules a file names in its static imports and re-exports.
function importsOf(file) {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(/^(?:import|export)\s[^;]*?from\s+'(\.[^']+)'|^import\s+'(\.[^']+)'/gms)].map((m) =>
    resolve(dirname(file), m[1] ?? m[2]),
  );
}

// The chain of imports from `file` to api.js, or null when none leads there.
function pathToApi(file) {
  const cameFrom = new Map([[file, null]]);
  const queue = [file];
  while (queue.length > 0) {
    const current = queue.shift();
    for (const next of importsOf(current)) {
      if (cameFrom.has(next)) continue;
      cameFrom.set(next, current);
      if (next === API) {
        const chain = [];
        for (let at = next; at; at = cameFrom.get(at)) chain.unshift(relative(SRC, at));
        return chain.join(' -> ');
      }
      queue.push(next);
    }
  }
  return null;
}

describe('the layers of the front end', () => {
  const files = sources();

  it('no layout or part imports api.js', () => {
    const jsx = files.filter((f) => f.endsWith('.jsx') && importsOf(f).includes(API));
    expect(jsx.map((f) => relative(SRC, f))).toEqual([]);
  });

  it('no model reaches api.js, directly or through another module', () => {
    const models = files.filter((f) => f.endsWith('/model.js'));
    expect(models.length).toBeGreaterThan(5);
    expect(models.map(pathToApi).filter(Boolean)).toEqual([]);
  });
});
