// The quick cleans this panel started, told from every other clean by the job
// id each start answered. A job's first events can arrive before that answer
// (it runs on a worker thread), so while a start is unanswered the latest
// events of jobs not yet known are kept for it. `handlers.current` holds the
// `onProgress` and `onDone` to call.
export function ownJobs(handlers) {
  const mine = new Set();
  const early = new Map();
  let asking = 0;
  const settled = () => {
    asking -= 1;
    if (asking === 0) early.clear();
  };
  const keepEarly = (id, fields) => early.set(id, { ...early.get(id), ...fields });
  return {
    progress(record) {
      if (mine.has(record.job)) handlers.current.onProgress(record);
      else if (asking > 0) keepEarly(record.job, { progress: record });
    },
    done(summary) {
      if (mine.delete(summary.job)) handlers.current.onDone(summary);
      else if (asking > 0) keepEarly(summary.job, { done: summary });
    },
    // Starts a job through `start`; answers its promise.
    start(start) {
      asking += 1;
      return start().then(
        (id) => {
          const first = early.get(id);
          early.delete(id);
          settled();
          if (first?.done) handlers.current.onDone(first.done);
          else {
            mine.add(id);
            if (first?.progress) handlers.current.onProgress(first.progress);
          }
        },
        (reason) => {
          settled();
          throw reason;
        },
      );
    },
  };
}
