// The uninstaller with nothing to list: no app at all, or none that the search matches.
import { card } from '../../styles.js';

export default function NoApps({ search, any }) {
  return (
    <div data-testid="no-apps" style={{ ...card, maxWidth: 840, marginTop: 14, padding: '22px 20px', fontSize: 13.5, lineHeight: 1.5 }}>
      {any ? (
        <span style={{ color: 'var(--text-2)' }}>{`No app matches \u201c${search.trim()}\u201d.`}</span>
      ) : (
        <>
          <div style={{ fontWeight: 600 }}>No apps to remove</div>
          <div style={{ color: 'var(--text-2)', marginTop: 4 }}>
            Quvel looked in /Applications and in your own Applications folder and found no app it could uninstall. Apps that
            are part of macOS are never listed.
          </div>
        </>
      )}
    </div>
  );
}
