// Paths as the native side sends them: the wire text of the path's bytes, in
// which every '%' byte is "%25" and every byte outside a valid UTF-8 sequence
// is "%XX". The page compares and sends back that text unchanged (it splits on
// '/' exactly as the bytes do) and shows the user shownPath() of it.

const decoder = new TextDecoder('utf-8');
const encoder = new TextEncoder();

// The bytes a wire text stands for, or null when a '%' is not followed by two
// hex digits.
export function decodePath(text) {
  if (typeof text !== 'string') return null;
  const utf8 = encoder.encode(text);
  const out = new Uint8Array(utf8.length);
  let n = 0;
  for (let i = 0; i < utf8.length; i++) {
    if (utf8[i] !== 0x25) {
      out[n++] = utf8[i];
      continue;
    }
    const pair = String.fromCharCode(utf8[i + 1] ?? 0, utf8[i + 2] ?? 0);
    if (!/^[0-9A-Fa-f]{2}$/.test(pair)) return null;
    out[n++] = parseInt(pair, 16);
    i += 2;
  }
  return out.slice(0, n);
}

// The length of the valid UTF-8 sequence that starts at `at`, or 0.
function sequenceAt(bytes, at) {
  const lead = bytes[at];
  if (lead < 0x80) return 1;
  let length;
  let low = 0x80;
  let high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  else if (lead === 0xe0) [length, low] = [3, 0xa0];
  else if (lead >= 0xe1 && lead <= 0xec) length = 3;
  else if (lead === 0xed) [length, high] = [3, 0x9f];
  else if (lead >= 0xee && lead <= 0xef) length = 3;
  else if (lead === 0xf0) [length, low] = [4, 0x90];
  else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
  else if (lead === 0xf4) [length, high] = [4, 0x8f];
  else return 0;
  for (let i = 1; i < length; i++) {
    const next = bytes[at + i];
    if (next === undefined || next < (i === 1 ? low : 0x80) || next > (i === 1 ? high : 0xbf)) return 0;
  }
  return length;
}

// The wire text of a path's bytes, as the native side writes it.
export function encodePath(bytes) {
  let out = '';
  for (let at = 0; at < bytes.length; ) {
    const length = sequenceAt(bytes, at);
    if (length === 0 || bytes[at] === 0x25) {
      out += `%${bytes[at].toString(16).toUpperCase().padStart(2, '0')}`;
      at += 1;
    } else {
      out += decoder.decode(bytes.subarray(at, at + length));
      at += length;
    }
  }
  return out;
}

// What the user reads for a wire path: its bytes with every invalid UTF-8
// sequence replaced by U+FFFD, as the native side words it in its sentences.
// Text that is no wire path is shown as it is.
export function shownPath(path) {
  if (typeof path !== 'string') return path;
  if (!path.includes('%')) return path;
  const bytes = decodePath(path);
  return bytes === null ? path : decoder.decode(bytes);
}
