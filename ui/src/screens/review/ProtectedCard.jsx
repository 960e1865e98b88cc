// The review's card of protected data: what the scan found locked (or, when
// it found none, examples of what Quvel keeps), and the ways to act on such
// data anyway.
import IconTile from '../../components/IconTile.jsx';
import { formatBytes, tildePath } from '../../format.js';
import { card, grow, linkButton, listRow, type } from '../../styles.js';
import { shownPath } from '../../wirePath.js';
import { ellipsis, totalSize } from '../common.js';
import CardHeader, { highlight } from './CardHeader.jsx';
import { LOCK_HINT, PROTECTED_EXAMPLES } from './model.js';

const rowLook = (first) => listRow(first, '11px 16px');
const link = { ...linkButton, fontSize: 12.5, padding: 0 };

const LockBadge = () => (
  <IconTile name="lock" size={22} radius={6} iconSize={14} color="var(--red)" background="var(--red-soft)" title={LOCK_HINT} aria-hidden={undefined} />
);

function Found({ item, first }) {
  const place = shownPath(tildePath(item.path));
  return (
    <div style={rowLook(first)} data-testid="protected-row">
      <LockBadge />
      <div style={grow}>
        <div style={{ fontSize: 13.5, fontWeight: 500, ...ellipsis }}>{item.name}</div>
        <div style={{ ...type.note, marginTop: 2, ...ellipsis }} title={place}>
          {place}
        </div>
      </div>
      <div style={{ ...type.secondary, fontWeight: 600, flexShrink: 0 }}>{formatBytes(item.size)}</div>
    </div>
  );
}

function Example({ example, first }) {
  return (
    <div style={rowLook(first)} data-testid="protected-row">
      <LockBadge />
      <div style={grow}>
        <div style={{ fontSize: 13.5, fontWeight: 500 }}>{example.name}</div>
        <div style={{ ...type.note, marginTop: 2 }}>{example.note}</div>
      </div>
    </div>
  );
}

export default function ProtectedCard({ items, focused, focusRef, go }) {
  const note = items.length > 0 ? `${formatBytes(totalSize(items))} · never selected` : 'Your real data. Quvel never selects these.';
  return (
    <section
      ref={focused ? focusRef : null}
      data-testid="group-protected"
      style={{ ...card, overflow: 'hidden', marginTop: 16, ...(focused ? highlight : null) }}
    >
      <CardHeader color="var(--red)" halo="var(--red-soft)" title="Protected, locked by default" note={note} />
      {items.length > 0
        ? items.map((item, i) => <Found key={`${i}:${item.path}`} item={item} first={i === 0} />)
        : PROTECTED_EXAMPLES.map((example, i) => <Example key={example.name} example={example} first={i === 0} />)}
      <p style={{ ...type.label, lineHeight: 1.55, padding: '12px 16px 14px', borderTop: '1px solid var(--sep)' }}>
        {
          'Locked means Quvel will never select these itself, not on a one-click clean and not on a review. It does not mean you cannot remove them. Open any of these in '
        }
        <button type="button" style={link} onClick={() => go('spacemap')}>
          Space map
        </button>
        {' to look inside and remove exactly what you choose, or add folders of your own to the never-scanned list in '}
        <button type="button" style={link} onClick={() => go('settings')}>
          Settings → Protected items
        </button>
        .
      </p>
    </section>
  );
}
