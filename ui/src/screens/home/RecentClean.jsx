// The notice of the last clean that ended, for 5 minutes after it (`notice`,
// null otherwise), named by its `job`.
import Icon from '../../components/Icon.jsx';
import { row, toned } from '../../styles.js';

export default function RecentClean({ notice, job }) {
  if (notice === null) return null;
  return (
    <div
      role="status"
      data-testid="recent-clean"
      data-job={job ?? undefined}
      style={{ ...row(10), ...toned('green'), marginTop: 14, padding: '12px 16px', borderRadius: 12, fontSize: 13.5, fontWeight: 500 }}
    >
      <Icon name="check" size={16} />
      <span>{notice}</span>
    </div>
  );
}
