// The user's home folder, asked once per page. Kept at module level so that
// paths are shortened wherever they are shown, with the store or without.

let home = '';
let loading = null;

export function getHome() {
  return home;
}

// Only an absolute folder other than "/" counts; anything else leaves paths as
// they are.
export function setHome(path) {
  let h = typeof path === 'string' ? path : '';
  while (h.length > 1 && h.endsWith('/')) h = h.slice(0, -1);
  home = h.startsWith('/') && h !== '/' ? h : '';
}

// Resolves to the home folder ('' when unknown), asked through `ask` (the
// home_dir command) the first time; never rejects. A failed question may be
// asked again later.
export function loadHome(ask) {
  if (!loading) {
    loading = ask().then(
      (value) => {
        setHome(value);
        return home;
      },
      () => {
        loading = null;
        return home;
      },
    );
  }
  return loading;
}

// For tests: forget what was learnt.
export function resetHome() {
  home = '';
  loading = null;
}
