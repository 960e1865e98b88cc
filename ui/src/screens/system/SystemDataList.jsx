// System Data's list: the stacked bar of its rows, each row with what
// removing it means and its Review and Clean, then what was checked and held
// nothing, and what could not be checked and why.
import { useLayoutEffect, useRef, useState } from 'react';
import { formatBytes, plainReason } from '../../format.js';
import { card, grow, row as line, smallButton, tintedNote, type } from '../../styles.js';
import { dot, ellipsis } from '../common.js';
import { SYSTEM_TIER_COLORS, isEmpty, sizeText } from './model.js';

// A segment's label shows whole or not at all: one too narrow for it keeps its colour and
// its title, never a cut figure such as "1…".
function SegmentLabel({ style, children }) {
  const ref = useRef(null);
  const [fits, setFits] = useState(true);
  useLayoutEffect(() => {
    const label = ref.current;
    if (!label) return undefined;
    const check = () => setFits(label.scrollWidth <= label.clientWidth + 0.5);
    check();
    if (typeof ResizeObserver !== 'function') return undefined;
    const resized = new ResizeObserver(check);
    resized.observe(label);
    return () => resized.disconnect();
  }, [children]);
  return (
    <span
      ref={ref}
      aria-hidden={fits ? undefined : true}
      style={{ ...style, overflow: 'hidden', whiteSpace: 'nowrap', visibility: fits ? 'visible' : 'hidden' }}
    >
      {children}
    </span>
  );
}

function StackedBar({ rows, total }) {
  return (
    <div data-testid="stacked-bar" style={{ display: 'flex', gap: 3, height: 64, marginTop: 26, borderRadius: 12, overflow: 'hidden' }}>
      {rows
        .filter((r) => r.bytes > 0)
        .map((r, i) => (
          <div
            key={`${i}:${r.name}`}
            data-testid="bar-segment"
            title={r.name}
            style={{
              flexBasis: `${(r.bytes / total) * 100}%`,
              flexGrow: 0,
              flexShrink: 1,
              minWidth: 0,
              background: SYSTEM_TIER_COLORS[r.shown ?? r.tier].fill,
              color: '#fff',
              textShadow: '0 1px 2px rgba(0, 0, 0, 0.35)',
              padding: '12px 10px',
              display: 'flex',
              flexDirection: 'column',
              justifyContent: 'center',
            }}
          >
            <SegmentLabel style={{ fontSize: 12.5, fontWeight: 700 }}>{formatBytes(r.bytes)}</SegmentLabel>
            <SegmentLabel style={{ fontSize: 10.5 }}>{r.name}</SegmentLabel>
          </div>
        ))}
    </div>
  );
}

const offButton = { color: 'var(--text-3)', opacity: 0.5, border: '1px solid var(--sep-strong)', cursor: 'default' };

function RowActions({ row, onReview, onCleanSafe }) {
  const empty = isEmpty(row);
  // A green row's Clean takes what "Free … safely" takes: nothing to take, nothing to press.
  const nothingToClean = empty || !onCleanSafe;
  const colors = SYSTEM_TIER_COLORS[row.tier];
  const base = { ...smallButton, padding: '6px 12px' };
  return (
    <div style={{ ...line(8), flexShrink: 0 }}>
      <button
        type="button"
        disabled={empty}
        aria-label={`Review ${row.name}`}
        onClick={() => onReview(row)}
        style={empty ? { ...base, ...offButton } : base}
      >
        Review
      </button>
      {row.tier === 'red' ? (
        <span
          style={{
            fontSize: 12,
            fontWeight: 600,
            padding: '5px 10px',
            borderRadius: 8,
            background: colors.tint,
            color: colors.label,
            whiteSpace: 'nowrap',
          }}
        >
          🔒 Protected
        </span>
      ) : null}
      {row.tier === 'green' ? (
        <button
          type="button"
          disabled={nothingToClean}
          aria-label={`Clean ${row.name}`}
          onClick={onCleanSafe}
          style={nothingToClean ? { ...base, ...offButton } : { ...base, border: '1px solid var(--green)', color: 'var(--green-text)' }}
        >
          Clean
        </button>
      ) : null}
    </div>
  );
}

export default function SystemDataList({ list, total, onReview, onCleanSafe }) {
  const unchecked = (r) => r.skipped.length > 0;
  const listed = list.filter((r) => r.tier === 'red' || !isEmpty(r));
  // A row whose source could not look was not checked: it is named with why, never as empty.
  const nothing = list.filter((r) => r.tier !== 'red' && isEmpty(r) && !unchecked(r));
  const couldNot = list.filter((r) => r.tier !== 'red' && unchecked(r));
  return (
    <>
      {total > 0 ? <StackedBar rows={list} total={total} /> : null}
      <div style={{ ...card, marginTop: 18, overflow: 'hidden' }}>
        {listed.map((row, i) => {
          const colors = SYSTEM_TIER_COLORS[row.shown ?? row.tier];
          return (
            <div
              key={`${i}:${row.name}`}
              data-testid="system-row"
              style={{ display: 'flex', gap: 14, padding: '16px 18px', borderTop: i === 0 ? 'none' : '1px solid var(--sep)', alignItems: 'flex-start' }}
            >
              <span style={{ ...dot(11, colors.dot, colors.tint), marginTop: 5 }} />
              <div style={grow}>
                <div style={{ fontSize: 15, fontWeight: 600 }}>{row.name}</div>
                <div style={{ ...type.secondary, marginTop: 2, lineHeight: 1.4 }}>{row.desc}</div>
                <div style={{ marginTop: 8, padding: '8px 11px', borderRadius: 9, background: colors.tint, fontSize: 12.5, lineHeight: 1.45 }}>
                  <strong style={{ color: colors.label, fontWeight: 700 }}>{row.tier === 'red' ? 'Kept' : 'If removed'}</strong>{' '}
                  {row.impact}
                </div>
              </div>
              <RowActions row={row} onReview={onReview} onCleanSafe={onCleanSafe} />
              <div data-testid="row-size" style={{ width: 84, flexShrink: 0, textAlign: 'end', fontSize: 16, fontWeight: 600 }}>
                {sizeText(row)}
              </div>
            </div>
          );
        })}
      </div>
      {nothing.length > 0 ? (
        <div
          data-testid="nothing-there"
          style={{ ...tintedNote('green'), marginTop: 14 }}
        >
          <strong style={{ color: 'var(--green-text)', fontWeight: 700 }}>Checked, nothing there</strong>{' '}
          {`${nothing.map((r) => r.name).join(' · ')}: Quvel looked and found none on this Mac. That is a good result, not a missing feature.`}
        </div>
      ) : null}
      {couldNot.length > 0 ? (
        <div
          data-testid="could-not-check"
          style={{ ...tintedNote('amber'), marginTop: 14 }}
        >
          <strong style={{ color: 'var(--amber-text)', fontWeight: 700 }}>Couldn&apos;t check</strong>
          {couldNot.flatMap((r) =>
            r.skipped.map((reason, i) => (
              <div key={`${r.name}:${i}`} data-testid="could-not-row">{`${r.name}: ${plainReason(reason)}`}</div>
            )),
          )}
        </div>
      ) : null}
    </>
  );
}

