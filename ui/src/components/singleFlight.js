// One command asked again and again, never twice at once: a timer's tick that
// finds the last call still out is dropped, while a refresh the user's action
// asks for (`follow`) runs once that call has answered, so its figures are
// taken after the action. Answers arrive in order; none lands after stop().
export function singleFlight(ask, onAnswer) {
  let busy = false;
  let again = false;
  let live = true;

  const run = ({ follow = false } = {}) => {
    if (!live) return;
    if (busy) {
      if (follow) again = true;
      return;
    }
    busy = true;
    let call;
    try {
      call = Promise.resolve(ask());
    } catch (e) {
      call = Promise.reject(e);
    }
    call
      .then(
        (value) => {
          if (live) onAnswer(value);
        },
        () => {
          // A failed call changes nothing; the next one may do better.
        },
      )
      .finally(() => {
        busy = false;
        if (again && live) {
          again = false;
          run();
        }
      });
  };

  return {
    run,
    start: () => {
      live = true;
    },
    stop: () => {
      live = false;
      again = false;
    },
  };
}
