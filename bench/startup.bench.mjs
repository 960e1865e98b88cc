// The program as built, on an empty temporary home under a virtual display, beside the floor
// of its window stack (bench/startup_floor.cpp: the same GTK and WebKit settings showing a
// one-line page): the time from starting each to its main window's first painted frame (the
// page's start-up mark, read through WebKit's WebDriver), the runs of the two alternating,
// then the idle proportional set size summed over each one's processes when a user starts
// it, in alternating runs too: a page shared with another program's processes running at
// that moment (another WebKit program's libraries) counts for less, so one run alone can
// move by half. The memory goal is what the program adds above the floor, in megabytes: the
// floor's own size moves from machine to machine (by the toolkit's libraries, the display's
// drawing stack, the load), what the program adds far less. Each of the program's processes
// is shown beside the floor's process of the same role, and each figure beside its goal. Run
// through scripts/bench.
//
//   node bench/startup.bench.mjs --program build/quvel --floor build/bench/startup_floor
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { argument, harness, sleep, startDriver, waitFor } from '../tests/e2e/driver.mjs';

const program = path.resolve(argument('--program'));
const floor = path.resolve(argument('--floor'));
const RUNS = 7;
const MEMORY_RUNS = 5;
const IDLE_MS = 10000;
// Both are held to the floor measured in the same run: the first paint as a share of the
// floor's, idle memory as the megabytes above it.
const MOST_PAINT = 1.3;
const MOST_ABOVE_FLOOR_MB = 45;
// How long a pair of memory runs waits for the other WebKit programs to end (the driver's waits
// stretch it fourfold), and how many pairs that met one are taken again.
const QUIET_WAIT_MS = 30000;
const MOST_SET_ASIDE = 10;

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
    const field = (label) => Number(new RegExp(`^${label}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    // The process's own pages, which no sharing with other programs makes smaller.
    return { pid, name, kb: field('Pss'), own: field('Private_Dirty') + field('Private_Clean') };
  } catch {
    return null;
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A figure beside its goal (`value` at most `most`), or beside what it is compared with.
function goal(figure, value, unit, most, text) {
  const shown = value.toFixed(unit === 'MB' ? 0 : unit === 's' ? 3 : 2).padStart(8);
  const verdict = most === null ? '' : ` goal ${text.padEnd(28)} ${value <= most ? 'met' : 'MISSED'}`;
  console.log(`  ${figure.padEnd(44)} ${shown} ${unit.padEnd(3)}${most === null ? ` ${text}` : verdict}`);
}

// Where the page's time went, read from the page: its navigation's start (from which its
// clock counts), the document parsed, and the start-up mark.
const PAGE_TIMES = `
  const [navigation] = performance.getEntriesByType('navigation');
  const [mark] = performance.getEntriesByName('quvel:first-paint');
  return { origin: performance.timeOrigin, parsed: navigation?.domInteractive ?? 0, painted: mark?.startTime ?? 0 };`;

// Seconds from the request that starts it to its first painted frame, with the part before
// the page's navigation began and the part from then to the frame.
async function firstPaint(driver, binary) {
  const started = performance.timeOrigin + performance.now();
  const session = await driver.newSession(binary);
  const painted = await session.firstPaint();
  const page = await driver.wd('POST', `/session/${session.id}/execute/sync`, { script: PAGE_TIMES, args: [] });
  await session.end().catch(() => null);
  return { total: (painted - started) / 1000, before: (page.origin - started) / 1000, page: page.painted / 1000, parsed: page.parsed / 1000 };
}

// Idle, as a user starts it: the main window shown, nothing else.
async function idleMemory(binary, title) {
  const started = h.start(binary, []);
  const name = path.basename(binary);
  let exit = null;
  started.ended.then((status) => { exit = status; });
  const shown = () => {
    try {
      return h.xdotool('search', '--onlyvisible', '--name', `^${title}$`).length > 0;
    } catch {
      return false;
    }
  };
  // A program that never shows its window is told with what it printed, and one that ends
  // first is told at once.
  const printed = () => `; it printed: ${started.output.trim() || 'nothing'}`;
  try {
    await waitFor(() => exit !== null || shown(), 20000, `the window of ${name}`);
  } catch (error) {
    throw new Error(error.message + printed());
  }
  assert.ok(exit === null, `${name} ended (${JSON.stringify(exit)}) before its window showed${printed()}`);
  await sleep(IDLE_MS);
  const own = tree(started.pid);
  const processes = own.map(pss).filter(Boolean);
  processes.othersOfTheStack = webKitProcesses().filter((pid) => !own.includes(pid)).length;
  started.kill('SIGTERM');
  await h.ended(started, 10000, 'SIGTERM');
  return processes;
}

// Every web and network process of WebKit on the machine: those of another program share the
// stack's library pages with the one measured, which then count for less.
function webKitProcesses() {
  return fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number).filter((pid) => {
    try {
      return /^WebKit(Web|Network)Pr/.test(fs.readFileSync(`/proc/${pid}/comm`, 'utf8'));
    } catch {
      return false;
    }
  });
}

const megabytes = (processes) => processes.reduce((sum, p) => sum + p.kb, 0) / 1024;

// Which of the stack's processes it is: the program's own, WebKit's network process or its web
// process; anything else is a tool the program ran at that moment.
const role = (p, index) =>
  index === 0 ? 'program' : p.name.startsWith('WebKitNetwork') ? 'network' : p.name.startsWith('WebKitWeb') ? 'web' : 'tools';

// Each role's proportional set size (or, with `own`, its private memory) in the run, in MB.
function byRole(run, own = false) {
  const sums = {};
  run.forEach((p, index) => {
    const key = role(p, index);
    sums[key] = (sums[key] ?? 0) + (own ? p.own : p.kb) / 1024;
  });
  return sums;
}

// The runs' totals, and the processes of the median one; answers that median run.
function report(label, runs) {
  const sorted = [...runs].sort((a, b) => megabytes(a) - megabytes(b));
  const middle = sorted[Math.floor(sorted.length / 2)];
  const totals = runs.map((r) => megabytes(r).toFixed(0)).join(', ');
  const shared = runs.map((r) => r.othersOfTheStack).join(', ');
  console.log(`${label}, idle after ${IDLE_MS / 1000} s, proportional set size: ${totals} MB (other programs' WebKit processes running then: ${shared}); the median run:`);
  for (const p of middle) console.log(`  ${p.name.padEnd(22)} ${(p.kb / 1024).toFixed(0).padStart(6)} MB  (pid ${p.pid})`);
  return middle;
}

// What the program adds above the floor in each pair of runs (each run of the program follows
// one of the floor, so the load of that moment falls on both), for one role or all of them.
const aboveFloor = (quvelRuns, floorRuns, key, own = false) =>
  quvelRuns.map((run, i) => {
    const sum = (r) => (key ? byRole(r, own)[key] ?? 0 : Object.values(byRole(r, own)).reduce((a, b) => a + b, 0));
    return sum(run) - sum(floorRuns[i]);
  });

// Each process of the program beside the floor's process of the same role, medians of the
// runs: its proportional set size and its private memory, and what it adds above the floor.
function shares(quvelRuns, floorRuns) {
  const medianOf = (runs, key, own) => median(runs.map((r) => byRole(r, own)[key] ?? 0));
  const mb = (value, width) => value.toFixed(0).padStart(width);
  const column = (key, own) => {
    const above = median(aboveFloor(quvelRuns, floorRuns, key, own));
    return `${mb(medianOf(quvelRuns, key, own), 5)} / ${mb(medianOf(floorRuns, key, own), 4)} MB, ${above >= 0 ? '+' : '-'}${mb(Math.abs(above), 3)}`;
  };
  console.log('each process against the floor\'s (medians of the runs):  proportional, above       private, above');
  for (const key of ['program', 'network', 'web', 'tools']) console.log(`  ${key.padEnd(10)} ${column(key, false)}   ${column(key, true)}`);
}

// The idle runs, a floor's and then the program's in each pair, taken while no other program's
// WebKit processes run (on a machine shared with other builds and their tests): a pair that
// met one is set aside and taken again, up to a limit, after which the pairs stand as taken and
// the report says so.
async function idlePairs() {
  const idle = { floor: [], quvel: [] };
  let setAside = 0;
  while (idle.floor.length < MEMORY_RUNS) {
    const alone = await waitFor(() => webKitProcesses().length === 0, QUIET_WAIT_MS, 'no other WebKit program').then(
      () => true,
      () => false,
    );
    const pair = [await idleMemory(floor, 'startup floor'), await idleMemory(program, 'Quvel')];
    const shared = !alone || pair.some((run) => run.othersOfTheStack > 0);
    if (shared && setAside < MOST_SET_ASIDE) {
      setAside += 1;
      continue;
    }
    idle.floor.push(pair[0]);
    idle.quvel.push(pair[1]);
  }
  if (setAside > 0) console.log(`(${setAside} pairs of memory runs set aside: another program's WebKit processes ran beside them)`);
  return idle;
}

const ms = (seconds) => seconds.map((s) => `${(s * 1000).toFixed(0)}`).join(', ') + ' ms';
const breakdown = (runs) =>
  `${ms(runs.map((r) => r.total))} (before the page: ${ms(runs.map((r) => r.before))}; page to its first frame: ${ms(runs.map((r) => r.page))}; of which to the document parsed: ${ms(runs.map((r) => r.parsed))})`;

// Past the first start's onboarding, as a user starts it every day after: the Overview
// shows and the scan starts at once.
async function onboard(driver) {
  const session = await driver.newSession(program);
  await session.firstPaint();
  await driver.wd('POST', `/session/${session.id}/execute/sync`, {
    script: "localStorage.setItem('quvel.onboarded', '1');",
    args: [],
  });
  await session.end().catch(() => null);
  await sleep(1000);
}

async function main() {
  const driver = await startDriver(h);
  await onboard(driver);
  const paints = { quvel: [], floor: [] };
  for (let run = 0; run < RUNS; run++) {
    paints.floor.push(await firstPaint(driver, floor));
    await sleep(500);
    paints.quvel.push(await firstPaint(driver, program));
    await sleep(500);
  }
  await driver.stop();
  console.log(`start-up to first paint, ${RUNS} runs each, alternating:`);
  console.log(`  quvel: ${breakdown(paints.quvel)}`);
  console.log(`  floor: ${breakdown(paints.floor)}`);

  const idle = await idlePairs();
  const floorMb = megabytes(report('floor', idle.floor));
  const quvelMb = megabytes(report('quvel', idle.quvel));
  shares(idle.quvel, idle.floor);

  const quvelPaint = median(paints.quvel.map((r) => r.total));
  const floorPaint = median(paints.floor.map((r) => r.total));
  console.log('\ngoals:');
  goal('first paint (median)', quvelPaint, 's', null, `(the floor: ${floorPaint.toFixed(3)} s)`);
  goal('first paint / the floor\'s', quvelPaint / floorPaint, 'x', MOST_PAINT, `<= ${MOST_PAINT}x`);
  const above = aboveFloor(idle.quvel, idle.floor);
  goal('idle memory (median)', quvelMb, 'MB', null, `(the floor: ${floorMb.toFixed(0)} MB)`);
  goal('idle memory / the floor\'s', quvelMb / floorMb, 'x', null, '(for reference)');
  goal('idle memory above the floor\'s (median)', median(above), 'MB', MOST_ABOVE_FLOOR_MB, `<= ${MOST_ABOVE_FLOOR_MB} MB`);
  console.log(`  (above the floor in each pair of runs: ${above.map((mb) => mb.toFixed(0)).join(', ')} MB)`);
}

main()
  .catch((error) => {
    console.error(`startup bench: ${error.stack ?? error}`);
    process.exitCode = 1;
  })
  .finally(() => h.cleanup());
