// The Documents screen's title with the shown tab's total, and what it is for.
import IconTile from '../../components/IconTile.jsx';
import { formatBytes } from '../../format.js';
import { hasPutBack } from '../../platform.js';
import { screenSubtitle, screenTitle } from '../../styles.js';

export default function Header({ total }) {
  return (
    <div style={{ display: 'flex', alignItems: 'flex-start', gap: 14 }}>
      <IconTile name="duplicates" size={38} radius={10} iconSize={20} color="var(--accent)" background="var(--accent-soft)" />
      <div style={{ minWidth: 0 }}>
        <h1 style={screenTitle}>
          Documents
          {total > 0 ? (
            <span style={{ color: 'var(--text-3)', fontWeight: 400 }} data-testid="documents-total">
              {` · ${formatBytes(total)}`}
            </span>
          ) : null}
        </h1>
        <p style={screenSubtitle}>
          Sort through your own files and remove what you no longer need. Everything you select moves to the Trash, so
          {hasPutBack() ? ' Finder can put it back anytime.' : ' you can take it back out anytime.'}
        </p>
      </div>
    </div>
  );
}
