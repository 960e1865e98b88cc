// The quick cleans this panel started, told from every other clean by the job
// id each start answered. A job's first events can arrive before that answer
// (it runs on a worker thread), so while a start is unanswered the latest
// events of jobs not yet known are kept for it. `handlers.current` holds the
// `onProgress`, `onWorking` and `onDone` to call, and `onOthers`, told whether
// a clean that is not the panel's is running.
//
// The native side runs one clean at a time, so a quick clean that has told
// nothing while another job tells its progress is waiting for that one: every
// job heard from and not yet ended is running, whichever window started it.
export function ownJobs(handlers) {
  const mine = new Set();
  const early = new Map();
  const running = new Set();
  let asking = 0;
  let othersTold = false;
  const tellOthers = () => {
    const others = [...running].some((id) => !mine.has(id));
    if (others === othersTold) return;
    othersTold = others;
    handlers.current.onOthers(others);
  };
  const settled = () => {
    asking -= 1;
    if (asking === 0) early.clear();
  };
  const keepEarly = (id, fields) => early.set(id, { ...early.get(id), ...fields });
  // A record or report from within an item of job `id`.
  const heard = (id, own, fields) => {
    running.add(id);
    if (mine.has(id)) own();
    else if (asking > 0) keepEarly(id, fields);
    tellOthers();
  };
  return {
    progress(record) {
      heard(record.job, () => handlers.current.onProgress(record), { progress: record, working: null });
    },
    working(report) {
      heard(report.job, () => handlers.current.onWorking(report), { working: report });
    },
    done(summary) {
      running.delete(summary.job);
      if (mine.delete(summary.job)) handlers.current.onDone(summary);
      else if (asking > 0) keepEarly(summary.job, { done: summary });
      tellOthers();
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
            if (first?.working) handlers.current.onWorking(first.working);
          }
          tellOthers();
        },
        (reason) => {
          settled();
          throw reason;
        },
      );
    },
  };
}
