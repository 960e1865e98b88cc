// The notice of the last clean this window started, for 5 minutes after it,
// named by its job.
import Icon from '../../components/Icon.jsx';
import { row, toned } from '../../styles.js';
import { recentCleanNotice } from './model.js';

export default function RecentClean({ s }) {
  const notice = recentCleanNotice(s);
  if (notice === null) return null;
  return (
    <div
      role="status"
      data-testid="recent-clean"
      data-job={s.lastCleanJob ?? undefined}
      style={{ ...row(10), ...toned('green'), marginTop: 14, padding: '12px 16px', borderRadius: 12, fontSize: 13.5, fontWeight: 500 }}
    >
      <Icon name="check" size={16} />
      <span>{notice}</span>
    </div>
  );
}
