import { screenSubtitle, screenTitle } from '../styles.js';
import { pageFrame } from './common.js';

// Stands in for a screen that is not built yet.
export default function Placeholder({ title, children }) {
  return (
    <div style={pageFrame}>
      <div style={{ maxWidth: 720 }}>
        <h1 style={screenTitle}>{title}</h1>
        <p style={screenSubtitle}>This screen is not built yet.</p>
        {children ? <div style={{ marginTop: 22 }}>{children}</div> : null}
      </div>
    </div>
  );
}

// A placeholder component for one screen id.
export function placeholder(title) {
  const Screen = () => <Placeholder title={title} />;
  Screen.displayName = `Placeholder(${title})`;
  return Screen;
}
