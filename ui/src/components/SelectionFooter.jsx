// The bar along the foot of a list of ticked rows: what the selection holds
// and what can be done with it. `caption` over `summary` is the account at
// its start; the children are the actions after it. `style` adds to the
// bar's own look, `summaryProps` to the summary's element.
import { formatBytes } from '../format.js';
import { grow, stickyFooter, type } from '../styles.js';

export default function SelectionFooter({ caption, summary, summaryProps, children, style, ...rest }) {
  return (
    <div {...rest} style={{ ...stickyFooter, ...style }}>
      {caption === undefined ? null : (
        <div style={grow}>
          <div style={type.note}>{caption}</div>
          <div {...summaryProps} style={{ fontSize: 17, fontWeight: 700, marginTop: 2, ...summaryProps?.style }}>
            {summary}
          </div>
        </div>
      )}
      {children}
    </div>
  );
}

// "3 selected · 1.2 GB": how many rows are ticked and, where it says
// something, their size.
export function SelectedCount({ count, bytes, showBytes = bytes > 0, style, ...rest }) {
  return (
    <span {...rest} style={{ ...type.secondary, ...style }}>
      {`${count} selected`}
      {showBytes ? ` · ${formatBytes(bytes)}` : ''}
    </span>
  );
}
