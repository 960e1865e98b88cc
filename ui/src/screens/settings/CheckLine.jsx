// What the update check the user asked for found, and the download or
// install it offers.
import { SITE_HOST } from '../../config.js';
import { formatNumber } from '../../format.js';
import { smallLinkButton } from '../../styles.js';
import { downloadFraction } from '../../update/progress.js';
import { CHECKING } from './model.js';

export default function CheckLine({ result, updater, onInstall, onDownload, onQuit }) {
  if (result === null || result === CHECKING) return null;
  const line = { fontSize: 12.5, lineHeight: 1.5, padding: '0 0 12px' };
  if (typeof result === 'string') {
    return (
      <p data-testid="check-line" style={{ ...line, color: 'var(--amber-text)' }}>
        {result}
      </p>
    );
  }
  const secondary = { ...line, color: 'var(--text-2)' };
  if (!result.newer) {
    return <p data-testid="check-line" style={secondary}>{`Quvel ${result.current} is the current version.`}</p>;
  }
  const state = updater.state;
  if (state.phase === 'downloading') {
    const fraction = downloadFraction(state);
    const pct = fraction === null ? '' : `${formatNumber(Math.round(fraction * 100), 0)}%`;
    return <p data-testid="check-line" style={secondary}>{`Downloading Quvel ${result.latest}… ${pct}`}</p>;
  }
  if (state.phase === 'ready') {
    return (
      <p data-testid="check-line" style={secondary}>
        <strong>{`Quvel ${state.version} is ready.`}</strong>{' '}
        Quit Quvel, then drag it onto Applications. macOS will not replace it while it is running.{' '}
        <button type="button" onClick={onQuit} style={smallLinkButton}>
          Quit Quvel →
        </button>
      </p>
    );
  }
  if (state.phase === 'error') {
    return (
      <p data-testid="check-line" style={secondary}>
        <span style={{ color: 'var(--amber-text)' }}>{state.message}</span>{' '}
        <button type="button" onClick={onDownload} style={smallLinkButton}>
          {`Open ${SITE_HOST} →`}
        </button>
      </p>
    );
  }
  return (
    <p data-testid="check-line" style={secondary}>
      <strong>{`Quvel ${result.latest} is out.`}</strong>
      {` You have ${result.current}. `}
      {result.can_install ? (
        <button type="button" onClick={onInstall} style={smallLinkButton}>
          Install it →
        </button>
      ) : (
        <button type="button" onClick={onDownload} style={smallLinkButton}>
          Download it →
        </button>
      )}
    </p>
  );
}

