// What the all-clean screen says. After a limited scan "already tidy" would
// not be true: it says what was not seen.
import { plural } from '../common.js';

export function allCleanText(limits) {
  if (!limits) return 'Nothing safe to clean right now. Your Mac is already tidy, and you have';
  const places = limits.denied > 0 ? `${limits.denied} place${plural(limits.denied)} could not be looked at` : 'Some places could not be looked at';
  const why = limits.noAccess ? ' without Full Disk Access' : '';
  return `Nothing safe to clean in the places Quvel could look at. ${places}${why}, so there may be more to free. You have`;
}
