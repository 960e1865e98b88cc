// The screenshots lying around the home folder, newest first, as a grid of
// thumbnails with a preview pane. Chosen ones go to the window shell's
// confirmation; nothing is removed here.
import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import { formatLocale } from '../appearance.js';
import Icon from '../components/Icon.jsx';
import { pressKeys } from '../components/ToggleRow.jsx';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { useMounted } from '../components/useMounted.js';
import { formatBytes, tildePath } from '../format.js';
import { card, screenSubtitle, screenTitle, secondaryButton } from '../styles.js';
import { removedSince } from '../store/selection.js';
import { shownPath } from '../wirePath.js';
import { ellipsis, plural, rowLabels, sizeOf, toggledIn, totalSize } from './common.js';
import { GRID_THUMB_SIZE, PREVIEW_THUMB_SIZE, clearThumbQueue, requestThumb } from './thumbQueue.js';

export function formatShotDate(ms) {
  const v = Number(ms);
  if (!Number.isFinite(v) || v <= 0) return '—';
  return new Intl.DateTimeFormat(formatLocale(), { day: 'numeric', month: 'short', year: 'numeric' }).format(new Date(v));
}

// "off", "on" or "some": how many of `shots` are ticked.
export function tickState(shots, ticks) {
  const n = shots.filter((s) => ticks.has(s.path)).length;
  if (n === 0) return 'off';
  return n === shots.length ? 'on' : 'some';
}

const shotsOf = (answer) => answer.filter((s) => typeof s?.path === 'string');

const folderOf = (answer) => (typeof answer?.path === 'string' ? { path: answer.path, exists: answer.exists === true } : null);

export function TriStateCheckbox({ state, onClick, size = 20, label }) {
  const filled = state === 'on' || state === 'some';
  const pressable = typeof onClick === 'function';
  return (
    <span
      role={pressable ? 'checkbox' : undefined}
      aria-checked={pressable ? (state === 'some' ? 'mixed' : state === 'on') : undefined}
      aria-label={pressable ? label : undefined}
      aria-hidden={pressable ? undefined : 'true'}
      data-state={state}
      tabIndex={pressable ? 0 : undefined}
      onClick={onClick}
      onKeyDown={pressable ? pressKeys(onClick) : undefined}
      style={{
        width: size,
        height: size,
        borderRadius: size / 3.2,
        flexShrink: 0,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: filled ? 'var(--accent)' : 'transparent',
        border: filled ? 'none' : '1.8px solid var(--sep-strong)',
        cursor: pressable ? 'pointer' : undefined,
      }}
    >
      {state === 'on' ? <Icon name="smallcheck" size={size * 0.6} color="#fff" stroke={3} /> : null}
      {state === 'some' ? <span style={{ width: size * 0.5, height: 2, borderRadius: 1, background: '#fff' }} /> : null}
    </span>
  );
}

// Screenshot names share a long prefix ("Screenshot 2026-03-14 at …"): the
// name takes two lines before it is cut, so cards in a narrow grid differ.
const twoLines = {
  display: '-webkit-box',
  WebkitBoxOrient: 'vertical',
  WebkitLineClamp: 2,
  overflow: 'hidden',
  overflowWrap: 'anywhere',
  lineHeight: 1.3,
};

export function ShotCard({ shot, thumb, folderName, ticked, active, label, onPreview, onToggle }) {
  const badge = shot.folder && shot.folder !== folderName;
  return (
    <div
      data-testid="shot-card"
      data-path={shot.path}
      style={{
        ...card,
        overflow: 'hidden',
        borderColor: active ? 'var(--accent)' : 'var(--sep)',
        boxShadow: active ? '0 0 0 2px var(--accent-soft)' : card.boxShadow,
      }}
    >
      <button
        type="button"
        title={shot.name}
        onClick={onPreview}
        style={{
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          width: '100%',
          aspectRatio: '16 / 10',
          padding: 0,
          border: 'none',
          background: 'var(--bg-card-2)',
          cursor: 'pointer',
          overflow: 'hidden',
        }}
      >
        {thumb ? (
          <img src={thumb} alt={shot.name} draggable={false} style={{ width: '100%', height: '100%', objectFit: 'cover', display: 'block' }} />
        ) : (
          <Icon name="photo" size={26} color="var(--text-3)" stroke={1.4} />
        )}
      </button>
      <div style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '10px 12px', borderTop: '1px solid var(--sep)' }}>
        <TriStateCheckbox state={ticked ? 'on' : 'off'} size={18} onClick={onToggle} label={label ?? shot.name} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <div title={shot.name} style={{ fontSize: 13, fontWeight: 600, ...twoLines }} data-testid="shot-name">
            {shot.name}
          </div>
          <div
            style={{
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'space-between',
              gap: 6,
              marginTop: 3,
              fontSize: 11.5,
              color: 'var(--text-3)',
            }}
          >
            <span style={{ whiteSpace: 'nowrap' }}>{formatShotDate(shot.taken_ms)}</span>
            {badge ? (
              <span
                style={{
                  padding: '1px 6px',
                  borderRadius: 5,
                  background: 'var(--amber-soft)',
                  color: 'var(--amber-text)',
                  fontWeight: 600,
                  ...ellipsis,
                }}
              >
                {shot.folder}
              </span>
            ) : null}
            <span style={{ whiteSpace: 'nowrap' }}>{formatBytes(sizeOf(shot))}</span>
          </div>
        </div>
      </div>
    </div>
  );
}

export function PreviewFactRow({ label, value, last }) {
  return (
    <div
      style={{
        display: 'flex',
        justifyContent: 'space-between',
        gap: 12,
        padding: '9px 14px',
        fontSize: 12.5,
        borderBottom: last ? 'none' : '1px solid var(--sep)',
      }}
    >
      <span style={{ color: 'var(--text-3)', flexShrink: 0 }}>{label}</span>
      <span style={{ fontWeight: 600, textAlign: 'end', overflowWrap: 'anywhere' }}>{value}</span>
    </div>
  );
}

export function PreviewArrow({ side, onClick }) {
  const back = side === 'back';
  return (
    <button
      type="button"
      title={back ? 'Previous' : 'Next'}
      aria-label={back ? 'Previous' : 'Next'}
      onClick={onClick}
      style={{
        position: 'absolute',
        top: '50%',
        transform: 'translateY(-50%)',
        insetInlineStart: back ? 8 : undefined,
        insetInlineEnd: back ? undefined : 8,
        width: 32,
        height: 32,
        borderRadius: '50%',
        border: 'none',
        background: 'rgba(0, 0, 0, 0.45)',
        color: '#fff',
        fontSize: 19,
        lineHeight: 1,
        cursor: 'pointer',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      {back ? '‹' : '›'}
    </button>
  );
}

const toolButton = {
  padding: '8px 14px',
  borderRadius: 9,
  fontSize: 13,
  fontWeight: 600,
  cursor: 'pointer',
  display: 'flex',
  alignItems: 'center',
  gap: 6,
};

const outlinedRed = (on) => ({
  ...toolButton,
  background: 'transparent',
  border: on ? '1px solid var(--red-soft)' : '1px solid var(--sep)',
  color: on ? 'var(--red-text)' : 'var(--text-3)',
  cursor: on ? 'pointer' : 'default',
});

function EmptyState({ folder, foundBefore, loading, onScan }) {
  const place = folder ? shownPath(tildePath(folder.path)) : 'the usual folders';
  const gone = folder !== null && !folder.exists;
  let text = `None found. Quvel looked in ${place} and the other folders they usually land in.`;
  if (foundBefore) text = 'No screenshots left. New ones show up here on their own.';
  else if (gone) text = `macOS saves screenshots to ${place}, and that folder is not there any more.`;
  return (
    <div style={{ padding: '36px 44px 44px', maxWidth: 620 + 88, animation: 'vl-fade 0.3s ease-out' }}>
      <h1 style={screenTitle}>Screenshots</h1>
      <p style={screenSubtitle}>{text}</p>
      <div style={{ display: 'flex', gap: 10, marginTop: 20, flexWrap: 'wrap' }}>
        <button type="button" disabled={loading} onClick={onScan} style={{ ...secondaryButton, opacity: loading ? 0.6 : 1 }}>
          {loading ? 'Looking…' : 'Scan again'}
        </button>
        {foundBefore || gone ? null : (
          <button type="button" onClick={() => api.openScreenshotFolder().catch(() => {})} style={secondaryButton}>
            {`Open ${place}`}
          </button>
        )}
      </div>
    </div>
  );
}

function Toolbar({ list, ticked, state, onSelect, onTrashAll, onTrashSelected, onDeleteSelected }) {
  const any = ticked.length > 0;
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        flexWrap: 'wrap',
        marginTop: 22,
        paddingTop: 16,
        borderTop: '1px solid var(--sep)',
      }}
    >
      <button
        type="button"
        onClick={onSelect}
        style={{ ...toolButton, border: 'none', background: 'transparent', color: 'var(--text-1)', padding: '6px 4px', gap: 9 }}
      >
        <TriStateCheckbox state={state} size={19} />
        {state === 'off' ? 'Select all' : 'Clear selection'}
      </button>
      <span style={{ fontSize: 13, color: 'var(--text-2)' }} data-testid="shots-selected">
        {`${ticked.length} selected`}
        {any ? ` · ${formatBytes(totalSize(ticked))}` : ''}
      </span>
      {/* One group, so that on a narrow column the buttons wrap together and stay at the end. */}
      <div
        style={{ display: 'flex', alignItems: 'center', gap: 10, flexWrap: 'wrap', justifyContent: 'flex-end', marginInlineStart: 'auto' }}
      >
        <button type="button" onClick={onTrashAll} style={{ ...secondaryButton, padding: '8px 14px', fontSize: 13 }}>
          {`Trash all ${list.length}`}
        </button>
        <button type="button" disabled={!any} onClick={onDeleteSelected} style={outlinedRed(any)}>
          Delete permanently
        </button>
        <button
          type="button"
          disabled={!any}
          onClick={onTrashSelected}
          style={{
            ...toolButton,
            border: 'none',
            background: any ? 'var(--red)' : 'var(--track)',
            color: any ? '#fff' : 'var(--text-3)',
            cursor: any ? 'pointer' : 'default',
          }}
        >
          <Icon name="trash" size={15} />
          Trash selected
        </button>
      </div>
    </div>
  );
}

function PreviewPane({ shot, index, count, image, onClose, onStep, onTrash, onDelete }) {
  return (
    <aside
      aria-label="Preview"
      style={{
        width: 400,
        flexShrink: 0,
        borderInlineStart: '1px solid var(--sep)',
        background: 'var(--bg-card)',
        overflowY: 'auto',
        padding: '20px 22px 26px',
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <span style={{ fontSize: 15, fontWeight: 700 }}>Preview</span>
        <span style={{ flex: 1 }} />
        <span style={{ fontSize: 12.5, color: 'var(--text-3)' }} data-testid="preview-position">
          {`${index + 1} of ${count}`}
        </span>
        <button
          type="button"
          title="Close preview"
          aria-label="Close preview"
          onClick={onClose}
          style={{ background: 'none', border: 'none', color: 'var(--text-2)', fontSize: 14, cursor: 'pointer', padding: 4 }}
        >
          ✕
        </button>
      </div>
      <div
        style={{
          position: 'relative',
          marginTop: 14,
          borderRadius: 12,
          background: 'var(--bg-card-2)',
          aspectRatio: '16 / 10',
          overflow: 'hidden',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        {image ? (
          <img src={image} alt={shot.name} draggable={false} style={{ width: '100%', height: '100%', objectFit: 'contain', display: 'block' }} />
        ) : (
          <Icon name="photo" size={30} color="var(--text-3)" stroke={1.4} />
        )}
        {count > 1 ? (
          <>
            <PreviewArrow side="back" onClick={() => onStep(-1)} />
            <PreviewArrow side="next" onClick={() => onStep(1)} />
          </>
        ) : null}
      </div>
      <div style={{ fontSize: 13.5, fontWeight: 600, marginTop: 14, overflowWrap: 'anywhere' }} data-testid="preview-name">
        {shot.name}
      </div>
      <div style={{ ...card, marginTop: 12 }}>
        <PreviewFactRow label="Kind" value={shot.folder} />
        <PreviewFactRow label="Date" value={formatShotDate(shot.taken_ms)} />
        <PreviewFactRow label="Size" value={formatBytes(sizeOf(shot))} last />
      </div>
      <div style={{ display: 'flex', gap: 10, marginTop: 16 }}>
        <button
          type="button"
          onClick={() => api.revealScreenshot(shot.path).catch(() => {})}
          style={{ ...secondaryButton, flex: 1, padding: '10px 12px', fontSize: 13.5, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 7 }}
        >
          <Icon name="folder" size={15} />
          Reveal
        </button>
        <button
          type="button"
          onClick={onTrash}
          style={{
            ...toolButton,
            flex: 1,
            justifyContent: 'center',
            padding: '10px 12px',
            fontSize: 13.5,
            border: 'none',
            background: 'var(--red)',
            color: '#fff',
          }}
        >
          <Icon name="trash" size={15} color="#fff" />
          Move to Trash
        </button>
      </div>
      <button
        type="button"
        onClick={onDelete}
        style={{ ...outlinedRed(true), width: '100%', justifyContent: 'center', marginTop: 10, padding: '10px 12px' }}
      >
        Delete permanently
      </button>
    </aside>
  );
}

export default function ScreenshotsScreen({ store, onTrash, onDelete }) {
  // Every clean's end counts, whichever window started it.
  const cleanEnds = store?.s?.cleanEnds ?? 0;
  const [shots, setShots] = useState(null);
  const [loading, setLoading] = useState(false);
  const [reload, setReload] = useState(0);
  const [grid, setGrid] = useState(() => new Map());
  const [previews, setPreviews] = useState(() => new Map());
  const [ticks, setTicks] = useState(() => new Set());
  const [position, setPosition] = useState(null);
  const folder = folderOf(useLatestAnswer(() => api.screenshotFolder()).value);

  const mounted = useMounted();
  const requested = useRef(new Set());
  const previewAsked = useRef(new Set());
  const foundBefore = useRef(false);
  const listing = useRef({ key: null, call: 0, at: cleanEnds });
  const count = useRef(0);

  useEffect(() => {
    const onFocus = () => setReload((r) => r + 1);
    window.addEventListener('focus', onFocus);
    return () => {
      window.removeEventListener('focus', onFocus);
      clearThumbQueue();
    };
  }, []);

  // Listed when shown, after every clean and on every return to the window;
  // only the latest listing's answer counts.
  useEffect(() => {
    const key = `${cleanEnds}:${reload}`;
    if (listing.current.key === key) return;
    if (listing.current.key !== null) clearThumbQueue();
    listing.current.key = key;
    const at = cleanEnds;
    const call = ++listing.current.call;
    setLoading(true);
    api
      .listScreenshots()
      .then(shotsOf, () => [])
      .then((answer) => {
        if (!mounted.current || call !== listing.current.call) return;
        if (answer.length > 0) foundBefore.current = true;
        const listed = new Set(answer.map((s) => s.path));
        listing.current.at = at;
        setLoading(false);
        setShots(answer);
        setTicks((prev) => new Set([...prev].filter((p) => listed.has(p))));
        setPosition(null);
      });
  }, [cleanEnds, reload]);

  useEffect(() => {
    if (!shots) return;
    for (const shot of shots) {
      const { path } = shot;
      if (requested.current.has(path)) continue;
      requested.current.add(path);
      requestThumb(path, GRID_THUMB_SIZE, (p) => requested.current.delete(p)).then((thumb) => {
        if (thumb && mounted.current) setGrid((prev) => new Map(prev).set(path, thumb));
      });
    }
  }, [shots]);

  // Until the listing after a clean answers, what that clean removed is not shown.
  const removed = removedSince(store?.s ?? {}, listing.current.at);
  const list = (shots ?? []).filter((shot) => !removed.has(shot.path));
  count.current = list.length;
  const shown = position !== null && position < list.length ? list[position] : null;
  const previewPath = shown?.path ?? null;

  useEffect(() => {
    if (previewPath === null || previews.has(previewPath) || previewAsked.current.has(previewPath)) return;
    previewAsked.current.add(previewPath);
    requestThumb(previewPath, PREVIEW_THUMB_SIZE, (p) => previewAsked.current.delete(p)).then((thumb) => {
      previewAsked.current.delete(previewPath);
      if (thumb && mounted.current) setPreviews((prev) => new Map(prev).set(previewPath, thumb));
    });
  }, [previewPath, previews]);

  const step = (d) =>
    setPosition((p) => {
      const n = count.current;
      return p === null || n === 0 ? p : (p + d + n) % n;
    });

  const previewOpen = shown !== null;
  useEffect(() => {
    if (!previewOpen) return undefined;
    const onKey = (e) => {
      // A dialog over the screen keeps its keys.
      if (e.target instanceof Element && e.target.closest('[role="dialog"]')) return;
      if (e.key === 'ArrowRight') step(1);
      else if (e.key === 'ArrowLeft') step(-1);
      else if (e.key === 'Escape') setPosition(null);
      else return;
      e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [previewOpen]);

  // The previewed card stays in sight as the grid narrows beside the preview, and as it steps.
  useEffect(() => {
    if (shownPath === null) return;
    const frame = requestAnimationFrame(() => {
      const card = [...document.querySelectorAll('[data-testid="shot-card"]')].find((c) => c.dataset.path === shownPath);
      card?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
    });
    return () => cancelAnimationFrame(frame);
  }, [shownPath]);

  if (shots === null) {
    return <div style={{ padding: '36px 44px', fontSize: 14, color: 'var(--text-3)' }}>Looking for screenshots…</div>;
  }
  if (list.length === 0) {
    return <EmptyState folder={folder} foundBefore={foundBefore.current} loading={loading} onScan={() => setReload((r) => r + 1)} />;
  }

  // Compared with each shot's folder, which is display text.
  const folderName = folder ? shownPath(folder.path.slice(folder.path.lastIndexOf('/') + 1)) : '';
  const ticked = list.filter((s) => ticks.has(s.path));
  const state = tickState(list, ticks);
  const toggle = (path) => setTicks((prev) => toggledIn(prev, path));
  const n = list.length;
  const labelOf = rowLabels(list);

  return (
    <div style={{ height: '100%', display: 'flex', minHeight: 0 }}>
      <div style={{ flex: 1, minWidth: 0, overflowY: 'auto', padding: '32px 32px 40px', animation: 'vl-fade 0.3s ease-out' }}>
        <div style={{ display: 'flex', alignItems: 'flex-start', gap: 14 }}>
          <div
            aria-hidden="true"
            style={{
              width: 46,
              height: 46,
              borderRadius: 12,
              flexShrink: 0,
              background: 'var(--bg-card)',
              border: '1px solid var(--sep)',
              color: 'var(--text-2)',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
            }}
          >
            <Icon name="photo" size={22} stroke={1.6} />
          </div>
          <div style={{ minWidth: 0 }}>
            <h1 style={screenTitle}>
              Screenshots{' '}
              <span style={{ color: 'var(--text-3)', fontWeight: 400 }} data-testid="shots-total">
                {`· ${formatBytes(totalSize(list))}`}
              </span>
            </h1>
            <p style={screenSubtitle}>
              {`${n} screenshot${plural(n)} in your ${list[0].folder}. Click one to preview, then clear the ones you no longer need. The Trash keeps them until you empty it; deleting permanently does not.`}
            </p>
          </div>
        </div>
        <Toolbar
          list={list}
          ticked={ticked}
          state={state}
          onSelect={() => setTicks(state === 'off' ? new Set(list.map((s) => s.path)) : new Set())}
          onTrashAll={() => onTrash(list)}
          onTrashSelected={() => onTrash(ticked)}
          onDeleteSelected={() => onDelete(ticked)}
        />
        <div
          data-testid="shots-grid"
          style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(210px, 1fr))', gap: 16, marginTop: 18 }}
        >
          {list.map((shot, i) => (
            <ShotCard
              key={shot.path}
              shot={shot}
              label={labelOf(shot)}
              thumb={grid.get(shot.path) ?? ''}
              folderName={folderName}
              ticked={ticks.has(shot.path)}
              active={i === position}
              onPreview={() => setPosition(i)}
              onToggle={() => toggle(shot.path)}
            />
          ))}
        </div>
      </div>
      {shown ? (
        <PreviewPane
          shot={shown}
          index={position}
          count={n}
          image={previews.get(shown.path) ?? grid.get(shown.path) ?? ''}
          onClose={() => setPosition(null)}
          onStep={step}
          onTrash={() => onTrash([shown])}
          onDelete={() => onDelete([shown])}
        />
      ) : null}
    </div>
  );
}
