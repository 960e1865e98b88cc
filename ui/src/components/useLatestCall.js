// One command asked on demand, whose answer counts only while its call is the
// latest and the component is still there: the imperative twin of
// useLatestAnswer.
//
//     const listing = useLatestCall();
//     listing.call(() => api.listSpace(path), (answer) => show(answer), (reason) => fail(reason));
//     listing.busy();  // the latest call has not answered yet
//     listing.drop();  // what the calls made so far answer counts for nothing
//
// A call that throws at once counts as a rejection. Neither callback runs for
// an answer nobody waits for any more. The returned object stays the same for
// the component's life.
import { useState } from 'react';
import { useMounted } from './useMounted.js';

const nothing = () => {};

export function useLatestCall() {
  const mounted = useMounted();
  const [latest] = useState(() => {
    let counter = 0;
    let waiting = false;
    return {
      call(ask, onAnswer = nothing, onFailure = nothing) {
        const mine = ++counter;
        waiting = true;
        let answer;
        try {
          answer = Promise.resolve(ask());
        } catch (error) {
          answer = Promise.reject(error);
        }
        const settle = (then) => (value) => {
          if (mine !== counter) return;
          waiting = false;
          if (mounted.current) then(value);
        };
        answer.then(settle(onAnswer), settle(onFailure));
      },
      busy: () => waiting,
      drop() {
        counter++;
        waiting = false;
      },
    };
  });
  return latest;
}
