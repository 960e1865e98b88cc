import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './theme.css';
import { applyAppearance } from './appearance.js';
import Panel from './Panel.jsx';
import App from './shell/App.jsx';
import { markFirstPaint } from './startup.js';
import { isPanelView } from './view.js';

const panel = isPanelView(window.location.search);
applyAppearance();

createRoot(document.getElementById('root')).render(<StrictMode>{panel ? <Panel /> : <App />}</StrictMode>);
if (!panel) markFirstPaint();
