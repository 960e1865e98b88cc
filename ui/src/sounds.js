// Two short synthesised sounds for the cleaning screen. Silent when the user
// switched sounds off or the page has no audio; never fails.
import { readPref } from './prefs.js';

let context = null;

export function soundContext() {
  if (typeof window === 'undefined' || readPref('sounds') === 'off') return null;
  try {
    if (!context) {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return null;
      context = new Ctx();
    }
    if (context.state === 'suspended') context.resume().catch(() => {});
    return context;
  } catch {
    return null;
  }
}

function tone(ctx, frequency, startAt, peak, riseS, fallS, stopS) {
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = 'sine';
  osc.frequency.setValueAtTime(frequency, startAt);
  gain.gain.setValueAtTime(0.0001, startAt);
  gain.gain.exponentialRampToValueAtTime(peak, startAt + riseS);
  gain.gain.exponentialRampToValueAtTime(0.0001, startAt + fallS);
  osc.connect(gain);
  gain.connect(ctx.destination);
  osc.start(startAt);
  osc.stop(startAt + stopS);
}

export function playBlip() {
  const ctx = soundContext();
  if (!ctx) return;
  try {
    tone(ctx, 660, ctx.currentTime, 0.04, 0.01, 0.09, 0.1);
  } catch {
    // no sound then
  }
}

export function playChime() {
  const ctx = soundContext();
  if (!ctx) return;
  try {
    const t = ctx.currentTime;
    tone(ctx, 523.25, t, 0.09, 0.02, 0.4, 0.45);
    tone(ctx, 783.99, t + 0.12, 0.09, 0.02, 0.4, 0.45);
  } catch {
    // no sound then
  }
}
