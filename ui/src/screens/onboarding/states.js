// The onboarding's states, as records for the fake bridge (testing/states.js says how they are read).
export function states() {
  return {
    full: { fresh: true, fake: {}, shows: 'Welcome to Quvel' },
  };
}
