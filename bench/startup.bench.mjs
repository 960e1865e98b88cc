// The program as built, on an empty temporary home under a virtual display: the time from
// starting it to the main window's first painted frame (the page's start-up mark, read
// through WebKit's WebDriver), then the idle proportional set size summed over the program's
// processes when a user starts it. Each figure beside its goal. Run through scripts/bench.
//
//   node bench/startup.bench.mjs --program build/quvel
import fs from 'node:fs';
import path from 'node:path';
import { argument, harness, sleep, startDriver, waitFor } from '../tests/e2e/driver.mjs';

const program = path.resolve(argument('--program'));
const RUNS = 5;
const IDLE_MS = 10000;

const h = harness('quvel-bench-');

function parentOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
}

// `root` and every process below it.
function tree(root) {
  const all = fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
  const below = (pid) => {
    for (let up = parentOf(pid); up > 1; up = parentOf(up)) if (up === root) return true;
    return false;
  };
  return [root, ...all.filter(below)];
}

function pss(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const name = fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    return { pid, name, kb: Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) };
  } catch {
    return null;
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function goal(figure, value, unit, most, text) {
  const shown = value.toFixed(unit === 'MB' ? 0 : 3).padStart(8);
  console.log(`  ${figure.padEnd(44)} ${shown} ${unit.padEnd(3)} goal ${text.padEnd(28)} ${value <= most ? 'met' : 'MISSED'}`);
}

async function main() {
  // Start-up: from the request that starts the program to its first painted frame.
  const driver = await startDriver(h);
  const firstPaints = [];
  for (let run = 0; run < RUNS; run++) {
    const started = performance.timeOrigin + performance.now();
    const session = await driver.newSession(program);
    const painted = await session.firstPaint();
    firstPaints.push((painted - started) / 1000);
    await session.end().catch(() => null);
    await sleep(1000);
  }
  await driver.stop();
  console.log(`start-up to first paint, ${RUNS} runs: ${firstPaints.map((s) => `${(s * 1000).toFixed(0)} ms`).join(', ')}`);

  // Idle memory, as a user starts it: the main window shown, the panel hidden.
  const quvel = h.start(program, []);
  await waitFor(() => h.shownWindows().length === 1, 20000, 'the main window');
  await sleep(IDLE_MS);
  const processes = tree(quvel.pid).map(pss).filter(Boolean);
  const totalMb = processes.reduce((sum, p) => sum + p.kb, 0) / 1024;
  console.log(`idle after ${IDLE_MS / 1000} s, proportional set size:`);
  for (const p of processes) console.log(`  ${p.name.padEnd(22)} ${(p.kb / 1024).toFixed(0).padStart(6)} MB  (pid ${p.pid})`);
  quvel.kill('SIGTERM');
  await h.ended(quvel, 10000, 'SIGTERM');

  console.log('\ngoals:');
  goal('first paint (median)', median(firstPaints), 's', 1, '< 1 s');
  goal(`idle memory, ${processes.length} processes`, totalMb, 'MB', 200, '< 200 MB');
}

main()
  .catch((error) => {
    console.error(`startup bench: ${error.stack ?? error}`);
    process.exitCode = 1;
  })
  .finally(() => h.cleanup());
