// The cleaning screen's data: the sounds that follow a clean (one blip per
// batch of records, one chime at its end), why a start was refused, and, on
// its summary, what the clean did with the administrator plan of the skipped
// Trash items, the deletion it offers and Finder's Trash.
import { useEffect, useRef, useState } from 'react';
import { api, ignore } from '../../api.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { playBlip, playChime } from '../../sounds.js';
import { isWaitingForAnother, ownWorking } from '../../store/clean.js';
import { plural } from '../common.js';
import { summaryOf } from './model.js';

function useCleaningSounds(count, summary) {
  const sounded = useRef(0);
  const chimed = useRef(false);
  // Records that arrive together between two renders give one tick.
  useEffect(() => {
    if (count > sounded.current) playBlip();
    sounded.current = count;
  }, [count]);
  useEffect(() => {
    if (summary === null) chimed.current = false;
    else if (!chimed.current) {
      chimed.current = true;
      playChime();
    }
  }, [summary]);
}

// The administrator plan of the skipped paths (asked again when they change),
// and the deletion it offers, one attempt at a time. `onRemoved` runs after an
// answer that arrives while the screen is still shown.
function useAdminDeletion(skipped, onRemoved) {
  const pathsKey = JSON.stringify(skipped.map((i) => i.path).filter((p) => p !== ''));
  const planned = useLatestAnswer(() => {
    const paths = JSON.parse(pathsKey);
    return paths.length === 0 ? null : api.planAdminDelete(paths);
  }, pathsKey);
  const [plan, setPlan] = useState(null);
  const [message, setMessage] = useState('');
  const [attempt, setAttempt] = useState({ n: 0, targets: [] });
  const deletion = useLatestAnswer(() => (attempt.n === 0 ? null : api.deleteTrashItemsAsAdmin(attempt.targets)), attempt.n);
  const deleting = attempt.n > 0 && deletion.key !== attempt.n;

  useEffect(() => {
    if (planned.answered) setPlan(planned.value ?? null);
  }, [planned.answered, planned.value]);
  useEffect(() => {
    if (planned.error !== null) setMessage(`Couldn't check these items: ${planned.error}`);
  }, [planned.error]);

  // Each attempt's answer is taken once.
  const taken = useRef(0);
  useEffect(() => {
    if (attempt.n === 0 || deletion.key !== attempt.n || taken.current === attempt.n) return;
    taken.current = attempt.n;
    if (deletion.error !== null) {
      // The plan stays, so the password can be tried again.
      setMessage(String(deletion.error));
      return;
    }
    const removed = deletion.value;
    const wanted = attempt.targets.length;
    setMessage(removed === wanted ? `Removed ${removed} item${plural(removed)}.` : `Removed ${removed} of ${wanted}. The rest are still there.`);
    setPlan(null);
    onRemoved();
  }, [attempt, deletion, onRemoved]);

  const remove = () => {
    if (!plan || deleting) return;
    setAttempt((prev) => ({ n: prev.n + 1, targets: plan.targets }));
  };

  return { targets: plan?.targets ?? [], plan, deleting, message, remove, openTrash: () => api.openTrash().catch(ignore) };
}

// The store makes the summary the end of this screen's own clean; `shown` is null until
// it comes, `refusal` the sentence of a start that was refused (null otherwise).
export function useCleaning(store) {
  const { s } = store;
  const summary = s.cleanSummary;
  useCleaningSounds(s.cleanEvents.length, summary);
  const shown = summary ? summaryOf(summary, s.cleanEvents, s.cleanSent) : null;
  const admin = useAdminDeletion(shown?.kept ?? [], () => store.startScan());
  return {
    shown,
    admin,
    refusal: !summary && s.cleanError && s.cleanJob === null ? s.cleanError : null,
    waiting: isWaitingForAnother(s),
    working: ownWorking(s),
  };
}
