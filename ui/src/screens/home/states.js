// The overview's states, as records for the fake bridge (testing/states.js says how they are
// read): its figures still asked for, and all in, the health rows with their trend lines; on a
// Mac with much in use under elevated memory pressure (large swap, a newer version out), in
// the light appearance, after the memory boost freed cached files, and in the smallest window
// with dense figures.
import { DEFAULT_HOME as HOME, hostileMac, systemHealth } from '../../testing/fakeData.js';

const FULL = { shows: 'Photos & videos', ready: '[data-testid="sparkline"]' };

function busy() {
  const mac = hostileMac(HOME);
  return { ...mac, answers: { ...mac.answers, system_health: { ...systemHealth(), pressure: 'elevated' } } };
}

export function states() {
  return {
    measuring: { fake: { hold: ['system_health', 'start_breakdown', 'device_info', 'swap_info'] }, shows: 'In use' },
    full: { fake: {}, ...FULL },
    light: { fake: busy(), press: ['Toggle appearance'], ...FULL },
    boost: { fake: busy(), press: ['Boost performance', 'Free cached files'], shows: 'so far.' },
    'small-dense': { fake: busy(), window: { width: 980, height: 660 }, press: ['Settings', 'Dense data mode', 'Overview'], ...FULL },
  };
}
