// The window's own title strip and its drag region: a press directly on the
// strip moves the window, a double click zooms it on release unless the
// pointer moved. The window's buttons sit over its inline start.
import { useRef, useState } from 'react';
import Icon from '../components/Icon.jsx';
import { readTheme, setTheme } from '../appearance.js';
import { startWindowDrag, toggleWindowZoom } from '../bridge.js';
import LanguageMenu, { squareButton } from './LanguageMenu.jsx';

export default function TitleBar() {
  const [theme, setThemeState] = useState(readTheme);
  const zoomFrom = useRef(null);

  const onMouseDown = (e) => {
    if (e.button !== 0 || e.target !== e.currentTarget) return;
    if (e.detail >= 2) {
      zoomFrom.current = { x: e.clientX, y: e.clientY };
      return;
    }
    zoomFrom.current = null;
    startWindowDrag();
  };

  const onMouseUp = (e) => {
    const from = zoomFrom.current;
    zoomFrom.current = null;
    if (!from || e.button !== 0) return;
    if (Math.abs(e.clientX - from.x) > 3 || Math.abs(e.clientY - from.y) > 3) return;
    toggleWindowZoom();
  };

  const toggleTheme = () => {
    const next = theme === 'dark' ? 'light' : 'dark';
    setTheme(next);
    setThemeState(next);
  };

  return (
    <div
      data-testid="title-strip"
      onMouseDown={onMouseDown}
      onMouseUp={onMouseUp}
      style={{
        position: 'relative',
        height: 52,
        flexShrink: 0,
        background: 'var(--bg-sidebar)',
        borderBottom: '1px solid var(--sep)',
        padding: '0 18px',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'flex-end',
      }}
    >
      <div
        style={{
          position: 'absolute',
          inset: 0,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          pointerEvents: 'none',
          fontSize: 13,
          fontWeight: 600,
          color: 'var(--text-2)',
        }}
      >
        Quvel
      </div>
      <div style={{ position: 'relative', display: 'flex', gap: 6 }}>
        <LanguageMenu />
        <button type="button" title="Toggle appearance" aria-label="Toggle appearance" style={squareButton} onClick={toggleTheme}>
          <Icon name={theme === 'dark' ? 'sun' : 'moon'} />
        </button>
      </div>
    </div>
  );
}
