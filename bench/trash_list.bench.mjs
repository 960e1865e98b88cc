// The Trash screen's "Show all" on a Trash of 2,500 items, in Debian's Chromium on the built
// page with the fake bridge: from the press to the first new rows, the longest frame between
// them, and all rows drawn; five runs, medians. The goal holds the drawing to many frames
// rather than one block, as a ratio of times in the same run: the longest frame at most 0.35x
// of the whole drawing.
//
//   (cd ui && npm run build && npm run build:fake) && node bench/trash_list.bench.mjs [items]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { serve } from '../ui/browser/server.mjs';
import { BROWSER_ARGS, CHROMIUM, UI, WINDOW } from '../ui/browser/page.mjs';

// The front end's own Playwright, as its browser run uses it.
const { chromium } = createRequire(join(UI, 'package.json'))('playwright-core');

const ITEMS = Number(process.argv[2] ?? 2500);
const RUNS = 5;
const GOAL = 0.35;

function trashOf(count) {
  return Array.from({ length: count }, (_, i) => ({
    path: `/Users/ann/.Trash/item ${i}.dat`, category: 'trash', name: `item ${i}.dat`,
    size: 1000 * (count - i), tier: 'green', reason: 'In the Trash', kind: 'entry',
  }));
}

// In the page: presses "Show all" and times the frames until every row is drawn.
async function showAll(count) {
  const more = document.querySelector('[data-testid=trash-more] button');
  const start = performance.now();
  let first = null;
  let longest = 0;
  let last = start;
  const before = document.querySelectorAll('[data-testid=trash-row]').length;
  more.click();
  await new Promise((resolve) => {
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      const rows = document.querySelectorAll('[data-testid=trash-row]').length;
      if (first === null && rows > before) first = now - start;
      if (rows >= count) resolve();
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  return { first, longest, all: performance.now() - start };
}

async function once(browser, site, fake) {
  const page = await (await browser.newContext({ viewport: WINDOW })).newPage();
  await page.addInitScript({ content: `${fake}\nwindow.QuvelFake = QuvelFake;` });
  await page.addInitScript((items) => {
    window.localStorage.setItem('quvel.onboarded', '1');
    window.QuvelFake.installFakeBridge({ answers: { list_trash: items } });
  }, trashOf(ITEMS));
  await page.goto(site.url);
  await page.getByRole('navigation').getByRole('button', { name: /^Trash/ }).first().click();
  await page.locator('[data-testid=trash-more]').waitFor();
  const timed = await page.evaluate(showAll, ITEMS);
  await page.context().close();
  return timed;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${Math.round(value)} ms`;

const site = await serve(join(UI, 'dist'));
const fake = readFileSync(join(UI, 'testing-dist', 'fake-bridge.js'), 'utf8');
const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...BROWSER_ARGS] });
const runs = [];
for (let i = 0; i < RUNS; i += 1) runs.push(await once(browser, site, fake));
await browser.close();
await site.close();

const first = median(runs.map((r) => r.first));
const longest = median(runs.map((r) => r.longest));
const all = median(runs.map((r) => r.all));
const ratio = median(runs.map((r) => r.longest / r.all));
console.log(`Trash "Show all" of ${ITEMS} items, median of ${RUNS}:`);
console.log(`  first new rows ${ms(first)}, longest frame ${ms(longest)}, all rows ${ms(all)}`);
console.log(`  longest frame per all rows ${ratio.toFixed(2)}x (at most ${GOAL}x: ${ratio <= GOAL ? 'met' : 'MISSED'})`);
