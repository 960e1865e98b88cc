// The spinning ring of work under way, `size` across with an `edge` of that
// width, named for assistive tools by `label`.
export default function Spinner({ size, edge, label }) {
  return (
    <div
      role="progressbar"
      aria-label={label}
      style={{
        width: size,
        height: size,
        borderRadius: '50%',
        border: `${edge}px solid var(--track)`,
        borderTopColor: 'var(--accent)',
        animation: 'vl-spin 0.9s linear infinite',
      }}
    />
  );
}
