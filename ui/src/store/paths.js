// Item paths compared by whole components, as the native side compares them:
// doubled and trailing slashes and "." add nothing, so "/a//b/" is "/a/b",
// and "/a/b" lies inside "/a" but not inside "/a-b". Pseudo-paths
// ("appcache://Slack", "docker://build-cache") are not file paths: each is
// only ever equal to itself and holds nothing.

const isFilePath = (path) => typeof path === 'string' && path.startsWith('/');

// The path's components after the root, or null for a pseudo-path.
export function pathParts(path) {
  if (!isFilePath(path)) return null;
  return path.split('/').filter((part) => part !== '' && part !== '.');
}

// One text per place: equal keys mean the same place.
export function pathKey(path) {
  const parts = pathParts(path);
  return parts === null ? `\0${String(path)}` : `/${parts.join('/')}`;
}

// The keys of every folder that holds the path, nearest first; none for a
// pseudo-path or the root.
export function ancestorKeys(path) {
  const parts = pathParts(path);
  const keys = [];
  if (parts === null) return keys;
  for (let n = parts.length - 1; n >= 0; n--) keys.push(`/${parts.slice(0, n).join('/')}`);
  return keys;
}

// `outer` holds `path` or is the same place.
export function contains(outer, path) {
  const a = pathParts(outer);
  const b = pathParts(path);
  if (a === null || b === null) return pathKey(outer) === pathKey(path);
  return a.length <= b.length && a.every((part, i) => part === b[i]);
}

// The items that no other item of the list holds, each place once (the first
// of equal ones), in the list's order: what a clean must be sent, and what a
// total may add up, so that no byte is counted or removed twice.
export function outermost(items) {
  const keys = new Set(items.map((item) => pathKey(item.path)));
  const taken = new Set();
  const out = [];
  for (const item of items) {
    const key = pathKey(item.path);
    if (taken.has(key)) continue;
    if (ancestorKeys(item.path).some((k) => keys.has(k))) continue;
    taken.add(key);
    out.push(item);
  }
  return out;
}

// A set of places to test paths against: `has(path)` is true when the path is
// one of them or lies inside one.
export function placeSet(paths) {
  const keys = new Set([...paths].map(pathKey));
  return {
    size: keys.size,
    has: (path) => keys.has(pathKey(path)) || ancestorKeys(path).some((k) => keys.has(k)),
  };
}
