// The page's entry: applies the appearance, then renders the main window or,
// for the hidden panel view, the menu-bar panel.
import { StrictMode, useLayoutEffect } from 'react';
import { createRoot } from 'react-dom/client';
import './theme.css';
import { applyAppearance } from './appearance.js';
import Panel from './panel/Screen.jsx';
import App from './shell/App.jsx';
import { preloadScreens } from './screens/index.js';
import { markFirstPaint } from './startup.js';
import { isPanelView } from './view.js';

// The start-up mark counts from React's first commit, so that the frame it marks shows the
// window's own content rather than the empty page before it. The other screens' code loads after it.
function FirstFrame() {
  useLayoutEffect(() => markFirstPaint(window, preloadScreens), []);
  return null;
}

const panel = isPanelView(window.location.search);
applyAppearance();

createRoot(document.getElementById('root')).render(
  <StrictMode>
    {panel ? <Panel /> : <App />}
    {panel ? null : <FirstFrame />}
  </StrictMode>,
);
