// The overview, System Data, the update notice, About and Tips on a second
// page of the same profile: live health figures, the memory boost, a newer
// version published with hostile notes and the smallest window with dense
// figures.
import { WINDOW, expectText, fake, heading, navTo, polled, press, problems } from './page.mjs';

// A second page of the same profile (already onboarded): live health figures
// that move on the fake's Mac with much in use (a newer version published with
// hostile notes, large swap, the assets macOS keeps). Self-contained, since it
// is sent as source text.
export function installMonitorFake({ home }) {
  const F = window.QuvelFake;
  let poll = 0;
  const health = () => {
    poll += 1;
    const h = F.systemHealth();
    return {
      ...h,
      pressure: 'elevated',
      cpu_pct: [22, 41, 35, 58, 44][poll % 5],
      mem_used_pct: [71, 74, 78, 76, 83][poll % 5],
      net_rx_bytes: h.net_rx_bytes + poll * [900_000, 4_200_000, 1_600_000][poll % 3],
    };
  };
  const mac = F.hostileMac(home);
  window.__fake = F.installFakeBridge({
    home,
    ...mac,
    hold: ['install_update'],
    answers: { ...mac.answers, system_health: health },
  });
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`), true);
}

export async function monitorFlow(page, url, { hostile: HOSTILE }) {
  await page.goto(url);
  await heading(page, 'Scanning your Mac…');
  await fake(page, () => window.__fake.runScan());
  await heading(page, 'Overview');
  await page.getByText('Quvel 1.0.8 is available. You have 1.0.7.').waitFor();
  await fake(page, () =>
    window.__fake.emit('storage://breakdown', {
      photos: 61_000_000_000, documents: 48_000_000_000, caches_logs: 9_300_000_000,
      system_data: 72_000_000_000, apps_system: 182_450_795_648, free: 121_634_000_000, total: 494_384_795_648,
    }),
  );
  await page.getByText('Photos & videos').waitFor();
  await press(page, 'Boost performance');
  await page.getByText('Memory health').waitFor();
  // A few polls, so the trend lines have something to draw.
  await polled(page, 3).catch(async () => {
    problems.push(`the overview polled only ${await fake(page, () => window.__fake.count('system_health'))} times`);
  });
  await press(page, 'Free cached files');
  await page.getByText(/^Freed .* so far\./).waitFor();
  await page.getByRole('button', { name: 'Quit Safari' }).waitFor();

  await navTo(page, 'System Data');
  await heading(page, 'System Data, decoded');
  await page.getByText('What macOS itself is storing').waitFor();
  await expectText(page, HOSTILE[0]);
  await press(page, 'Show 1 smaller item');
  await page.getByText('Spotlight resources').waitFor();

  await page.getByRole('navigation').getByRole('button', { name: 'About' }).click();
  await heading(page, 'Quvel');
  await page.getByText('Quvel 1.0.8 is out').waitFor();
  await press(page, 'Install');
  await fake(page, () => window.__fake.emit('update://progress', { received: 41_000_000, total: 96_000_000 }));
  await page.getByText('43%').first().waitFor();
  await fake(page, () => window.__fake.release('install_update', '1.0.8'));
  await page.getByText('Quvel 1.0.8 is ready. Quit Quvel, then drag it onto Applications.').waitFor();

  await navTo(page, 'Tips & Info');
  await heading(page, 'Tips & Info');


  // The smallest window, with dense figures: the donut's centre stays inside the ring and the
  // health notes keep to their lines.
  await navTo(page, 'Settings');
  await heading(page, 'Settings');
  await page.getByRole('switch', { name: 'Dense data mode' }).click();
  await page.setViewportSize({ width: 980, height: 660 });
  await navTo(page, 'Overview');
  await heading(page, 'Overview');
  await fake(page, () =>
    window.__fake.emit('storage://breakdown', {
      photos: 61_000_000_000, documents: 48_000_000_000, caches_logs: 9_300_000_000,
      system_data: 72_000_000_000, apps_system: 182_450_795_648, free: 121_634_000_000, total: 494_384_795_648,
    }),
  );
  await page.getByText('Photos & videos').waitFor();
  const fits = await page.evaluate(() => {
    const total = document.querySelector('[data-testid="donut-total"]');
    const notes = [...document.querySelectorAll('[data-testid="health-note"]')];
    const lines = notes.map((n) => Math.round(n.getBoundingClientRect().height / parseFloat(getComputedStyle(n).lineHeight)));
    return { width: total.getBoundingClientRect().width, text: total.textContent, lines };
  });
  if (fits.width > 88) problems.push(`the donut's centre "${fits.text}" is ${fits.width} wide, wider than the ring's hole`);
  if (Math.max(...fits.lines) > 2) problems.push(`a health note takes ${Math.max(...fits.lines)} lines at the smallest window`);
  await page.setViewportSize(WINDOW);
  await navTo(page, 'Settings');
  await page.getByRole('switch', { name: 'Dense data mode' }).click();

  const pages = await fake(page, () => window.__fake.invocations('open_page').map((m) => m.args.name));
  if (pages.some((n) => n !== 'download')) problems.push(`the update notice opened ${pages.join(', ')}`);
  if ((await page.getByText('phish.example').count()) > 0) problems.push('the manifest’s address is shown');
  if ((await page.locator('img[src="x"]').count()) > 0) problems.push('a name became an image element');
  const violations = await page.evaluate(() => window.__violations);
  for (const v of violations) problems.push(`policy violation: ${v}`);
}
