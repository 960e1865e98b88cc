// The uninstaller's title with how many apps are ticked, and the search.
import Icon from '../../components/Icon.jsx';
import { row, screenSubtitle, screenTitle } from '../../styles.js';

export default function Header({ ticked, total, search, onSearch }) {
  return (
    <div style={{ display: 'flex', alignItems: 'flex-end', justifyContent: 'space-between', gap: 18, flexWrap: 'wrap' }}>
      <div>
        <h1 style={screenTitle}>Select apps to remove</h1>
        <p style={{ ...screenSubtitle, fontSize: 14 }} data-testid="uninstall-count">
          {`${ticked}/${total} selected · removing an app takes its leftovers too`}
        </p>
      </div>
      <label
        style={{
          ...row(8),
          minWidth: 180,
          padding: '8px 11px',
          borderRadius: 9,
          border: '1px solid var(--sep)',
          background: 'var(--bg-card)',
        }}
      >
        <Icon name="search" size={15} stroke={2} color="var(--text-3)" />
        <input
          type="search"
          value={search}
          placeholder="Search apps"
          aria-label="Search apps"
          onChange={(e) => onSearch(e.target.value)}
          style={{ border: 'none', outline: 'none', background: 'transparent', color: 'var(--text-1)', fontSize: 13.5, width: '100%' }}
        />
      </label>
    </div>
  );
}
