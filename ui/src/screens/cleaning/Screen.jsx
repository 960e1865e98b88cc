// Follows a clean while it runs, then turns into its summary.
import { centredPage } from '../common.js';
import Progress from './Progress.jsx';
import Refused from './Refused.jsx';
import Summary from './Summary.jsx';
import { useCleaning } from './useCleaning.js';

export default function CleaningScreen({ store }) {
  const { s } = store;
  const cleaning = useCleaning(store);
  const back = () => store.go(s.cleanOrigin);

  let body;
  if (cleaning.shown) {
    body = (
      <Summary
        shown={cleaning.shown}
        admin={cleaning.admin}
        onHistory={() => store.go('history')}
        onScanAgain={() => store.startScan()}
        onDone={back}
      />
    );
  } else if (cleaning.refusal !== null) body = <Refused sentence={cleaning.refusal} onBack={back} />;
  else body = <Progress events={s.cleanEvents} sent={s.cleanSent} working={cleaning.working} waiting={cleaning.waiting} />;
  return <div style={centredPage}>{body}</div>;
}
