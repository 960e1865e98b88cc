// Catches a screen that fails while rendering, so the sidebar and the rest of
// the window keep working.
import { Component } from 'react';
import { monoFont, primaryButton } from '../styles.js';

export default class ErrorBoundary extends Component {
  constructor(props) {
    super(props);
    this.state = { message: null };
  }

  static getDerivedStateFromError(error) {
    return { message: error instanceof Error ? error.message : String(error) };
  }

  componentDidCatch(error, info) {
    console.error('Quvel screen error:', error, info?.componentStack);
  }

  render() {
    if (this.state.message === null) return this.props.children;
    return (
      <div role="alert" style={{ padding: 44, maxWidth: 560 }}>
        <h2 style={{ fontSize: 20, fontWeight: 700 }}>This screen ran into a problem</h2>
        <p style={{ fontSize: 14, color: 'var(--text-2)', marginTop: 8, lineHeight: 1.45 }}>
          Nothing on your Mac was touched. This is a display fault, not a cleaning one. The rest of Quvel still works.
        </p>
        <pre
          style={{
            ...monoFont,
            fontSize: 12,
            color: 'var(--text-3)',
            background: 'var(--bg-card-2)',
            border: '1px solid var(--sep)',
            borderRadius: 10,
            padding: '10px 12px',
            marginTop: 14,
            whiteSpace: 'pre-wrap',
            wordBreak: 'break-word',
          }}
        >
          {this.state.message}
        </pre>
        <button
          type="button"
          style={{ ...primaryButton, marginTop: 18 }}
          onClick={() => {
            this.setState({ message: null });
            this.props.onReset?.();
          }}
        >
          Back to Overview
        </button>
      </div>
    );
  }
}
