// The page of a main-window screen: its padding and the fade it opens with.
// With a `footer` (null while there is none), the page is a column whose foot
// bar stays at the bottom of a short list. `style` and any other attribute go
// to the padded area.
const FADE = 'vl-fade 0.3s ease-out';

export default function ScreenFrame({ padding = '36px 44px 44px', footer, style, children, ...rest }) {
  if (footer === undefined) {
    return (
      <div {...rest} style={{ padding, animation: FADE, ...style }}>
        {children}
      </div>
    );
  }
  return (
    <div style={{ minHeight: '100%', display: 'flex', flexDirection: 'column', animation: FADE }}>
      <div {...rest} style={{ flex: 1, padding, ...style }}>
        {children}
      </div>
      {footer}
    </div>
  );
}
