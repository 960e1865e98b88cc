// A question asked of the native side once per key for the page's whole life: the answer is
// kept for every later asker, askers at the same time share one call, and a failed call
// keeps nothing, so the next asker asks again.
export function askOnce(ask) {
  // Key -> answer. Never emptied while the page lives (tests clear it).
  const known = new Map();
  // Key -> the call on its way.
  const asking = new Map();

  const answer = (key) => {
    let call = asking.get(key);
    if (!call) {
      call = ask(key).then(
        (value) => {
          asking.delete(key);
          known.set(key, value);
          return value;
        },
        (reason) => {
          asking.delete(key);
          throw reason;
        },
      );
      asking.set(key, call);
    }
    return call;
  };
  return { known, answer };
}
