// Follows a clean while it runs, then turns into its summary.
import { isWaitingForAnother } from '../../store/clean.js';
import { centredPage } from '../common.js';
import Progress from './Progress.jsx';
import Refused from './Refused.jsx';
import Summary from './Summary.jsx';
import { useCleaningSounds } from './useCleaning.js';

export default function CleaningScreen({ store }) {
  const { s } = store;
  // The store makes the summary the end of this screen's own clean.
  const summary = s.cleanSummary;
  useCleaningSounds(s.cleanEvents.length, summary);

  let body;
  if (summary) body = <Summary store={store} summary={summary} />;
  else if (s.cleanError && s.cleanJob === null) body = <Refused sentence={s.cleanError} onBack={() => store.go(s.cleanOrigin)} />;
  else body = <Progress events={s.cleanEvents} sent={s.cleanSent} waiting={isWaitingForAnother(s)} />;
  return <div style={centredPage}>{body}</div>;
}
