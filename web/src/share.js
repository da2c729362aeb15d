// A link to share: the source, its name and /D, deflated (fflate) and
// base64url-encoded in the link's fragment, which a browser never sends to
// a server. What the fragment holds, before deflating:
//   byte 0     the form, 1
//   byte 1     flags: bit 0, /D
//   byte 2     the length of the name in bytes (UTF-8), at most 255
//   then       the name, then the source's bytes
// A link is data, never markup: one that does not decode, or that would
// inflate past INFLATED_LIMIT, loads nothing.
import { deflateSync, Inflate } from 'fflate';

const PREFIX = '#share=';
const FORM = 1;
export const LINK_LIMIT = 65536;               // a longer link is not offered
export const INFLATED_LIMIT = 16 * 1024 * 1024; // what a link may inflate to, at most
const STEP = 1024;                              // deflated bytes inflated at a time (at most about 1 MB out)

const toBase64url = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
};

// The bytes of base64url text; null when it is not base64url.
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4);
  let binary;
  try {
    binary = atob(padded);
  } catch {
    return null;
  }
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The name cut to whole characters within 255 bytes of UTF-8.
function nameBytes(name) {
  const encoder = new TextEncoder();
  let bytes = encoder.encode(name);
  while (bytes.length > 255) {
    name = Array.from(name).slice(0, -1).join('');
    bytes = encoder.encode(name);
  }
  return bytes;
}

// The link of a source: { bytes, name, echo }, on the page's own address.
export function linkOf({ bytes, name, echo }, base) {
  const label = nameBytes(name);
  const plain = new Uint8Array(3 + label.length + bytes.length);
  plain[0] = FORM;
  plain[1] = echo ? 1 : 0;
  plain[2] = label.length;
  plain.set(label, 3);
  plain.set(bytes, 3 + label.length);
  return base.split('#')[0] + PREFIX + toBase64url(deflateSync(plain, { level: 9 }));
}

// Whether a fragment is a shared source's.
export const isShared = (hash) => hash.startsWith(PREFIX);

// Inflates, stopping as soon as the output would pass the limit: the bytes,
// or a reason.
function inflateWithin(deflated) {
  const parts = [];
  let size = 0;
  let over = false;
  let ended = false;
  const inflater = new Inflate((chunk, final) => {
    size += chunk.length;
    if (size > INFLATED_LIMIT) over = true;
    else parts.push(chunk);
    if (final) ended = true;
  });
  try {
    for (let at = 0; at < deflated.length && !over; at += STEP) {
      inflater.push(deflated.subarray(at, at + STEP), at + STEP >= deflated.length);
    }
  } catch (error) {
    return { reason: 'it does not inflate (' + (error.message || 'a damaged stream') + ')' };
  }
  if (over) return { reason: 'it would inflate past ' + INFLATED_LIMIT / 1048576 + ' MB' };
  if (!ended) return { reason: 'it ends too soon' };
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return { bytes };
}

// What a shared link's fragment holds: { source: { bytes, name, echo } } or
// { reason } when it holds none.
export function readLink(hash) {
  const deflated = fromBase64url(hash.slice(PREFIX.length));
  if (!deflated || deflated.length === 0) return { reason: 'it is not base64url text' };
  const { bytes, reason } = inflateWithin(deflated);
  if (reason) return { reason };
  if (bytes.length < 3 || bytes[0] !== FORM || (bytes[1] & ~1) !== 0) return { reason: 'it is not of a form this page writes' };
  const end = 3 + bytes[2];
  if (end > bytes.length) return { reason: 'its name is cut' };
  let name;
  try {
    name = new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(3, end));
  } catch {
    return { reason: 'its name is not UTF-8 text' };
  }
  return { source: { name, echo: (bytes[1] & 1) === 1, bytes: bytes.slice(end) } };
}
