// Which of the onboarding's two pages is shown.

const wide = { width: 22, height: 6, borderRadius: 3, background: 'var(--accent)' };
const small = { width: 6, height: 6, borderRadius: 3, background: 'var(--sep-strong)' };

export default function PageDots({ page }) {
  return (
    <div style={{ display: 'flex', gap: 6, margin: '26px 0' }} aria-hidden="true" data-testid="page-dots">
      <span style={page === 1 ? wide : small} />
      <span style={page === 2 ? wide : small} />
    </div>
  );
}
