import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from './App.jsx';
import Panel from './Panel.jsx';

const isPanel = new URLSearchParams(window.location.search).has('panel');

createRoot(document.getElementById('root')).render(
  <StrictMode>{isPanel ? <Panel /> : <App />}</StrictMode>,
);
