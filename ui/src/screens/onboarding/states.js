// The onboarding's states, as records for the fake bridge (testing/states.js says how they are
// read): its welcome, and the page that asks for Full Disk Access.
export function states() {
  return {
    full: { fresh: true, fake: {}, shows: 'Welcome to Quvel' },
    access: { fresh: true, fake: {}, press: ['Get started'], shows: 'Give Quvel Full Disk Access' },
  };
}
