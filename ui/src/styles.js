// Shared inline style records; screens spread them into their own.

export const primaryButton = {
  padding: '13px 30px',
  borderRadius: 11,
  border: 'none',
  background: 'var(--accent)',
  color: '#fff',
  fontSize: 15,
  fontWeight: 600,
  cursor: 'pointer',
  boxShadow: '0 8px 22px -6px var(--accent-soft)',
};

export const secondaryButton = {
  padding: '12px 26px',
  borderRadius: 11,
  border: '1px solid var(--sep-strong)',
  background: 'transparent',
  color: 'var(--text-1)',
  fontSize: 14.5,
  fontWeight: 600,
  cursor: 'pointer',
};

export const linkButton = {
  background: 'none',
  border: 'none',
  color: 'var(--accent)',
  fontSize: 13,
  fontWeight: 500,
  cursor: 'pointer',
};

export const card = {
  background: 'var(--bg-card)',
  border: '1px solid var(--sep)',
  borderRadius: 14,
  boxShadow: '0 1px 2px rgba(0, 0, 0, 0.04)',
};

export const screenTitle = {
  fontSize: 28,
  fontWeight: 700,
  letterSpacing: '-0.02em',
};

export const screenSubtitle = {
  fontSize: 14.5,
  color: 'var(--text-2)',
  marginTop: 6,
  lineHeight: 1.45,
};

export const monoFont = {
  fontFamily: "'SF Mono', ui-monospace, Menlo, monospace",
};
