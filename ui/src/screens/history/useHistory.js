// The History screen's data: the history log, read once per visit; the log is
// not followed while shown.
import { api } from '../../api.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';

export function useHistory() {
  return useLatestAnswer(() => api.readHistory()).value ?? [];
}
