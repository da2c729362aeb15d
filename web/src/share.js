// A link to share: the source, its name and /D, deflated (fflate) and
// base64url-encoded in the link's fragment, which a browser never sends to
// a server. What a link holds, before deflating:
//   byte 0     flags: bit 0, /D
//   byte 1     the length of the name in bytes (UTF-8), at most 255
//   then       the name, then the source's bytes
// The link the page writes (form 2), once base64url is undone:
//   byte 0     0x16: the form, 2, in its top five bits; its low three bits,
//              110, begin a deflate block of the reserved type, so that no
//              link of form 1 begins with them
//   then       what it holds, deflated
//   4 bytes    the length of what it holds, little-endian
//   4 bytes    the CRC-32 of what it holds, little-endian
// The length and the check come last, so that a link cut short or with
// text added reads them from the wrong place and fails them. A link of the
// form written before (form 1) is what it holds deflated, with the form, 1,
// put before the flags; it carries no check, and still opens.
//
// A link is data, never markup: one that does not decode, whose length or
// check does not match what it holds, or that would hold more than
// INFLATED_LIMIT, loads nothing. Links are read on the translator's thread
// (worker.js), so that a large one never holds up the page.
import { deflateSync, Inflate } from 'fflate';
import { formatCount } from './numbers.js';

const PREFIX = '#share=';
const FORM_BYTE = (2 << 3) | 6;                 // form 2, as the first byte says it
const TRAILER = 8;                              // the length and the check
export const LINK_LIMIT = 65536;                // a longer link is not offered
export const INFLATED_LIMIT = 4 * 1024 * 1024;  // what a link may hold, at most
const STEP = 1024;                              // deflated bytes inflated at a time (at most about 1 MB out)
const megabytes = (size) => formatCount(Math.round(size / 104857.6) / 10) + ' MB';

const toBase64url = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
};

// The bytes of base64url text, and whether it is written as the page
// writes it (no bits set past the last byte); null when it is not base64url.
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4);
  let binary;
  try {
    binary = atob(padded);
  } catch {
    return null;
  }
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return { bytes, canonical: toBase64url(bytes) === text };
}

// The CRC-32 of bytes (the polynomial of ZIP and PNG), as an unsigned number.
const CRC_TABLE = Int32Array.from({ length: 256 }, (ignored, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
export function crc32(bytes) {
  let c = -1;
  for (let i = 0; i < bytes.length; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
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
  const contents = new Uint8Array(2 + label.length + bytes.length);
  contents[0] = echo ? 1 : 0;
  contents[1] = label.length;
  contents.set(label, 2);
  contents.set(bytes, 2 + label.length);
  const deflated = deflateSync(contents, { level: 9 });
  const link = new Uint8Array(1 + deflated.length + TRAILER);
  link[0] = FORM_BYTE;
  link.set(deflated, 1);
  const trailer = new DataView(link.buffer, 1 + deflated.length);
  trailer.setUint32(0, contents.length, true);
  trailer.setUint32(4, crc32(contents), true);
  return base.split('#')[0] + PREFIX + toBase64url(link);
}

// Whether a fragment is a shared source's.
export const isShared = (hash) => hash.startsWith(PREFIX);

// Inflates, stopping as soon as the output would pass limit: the bytes, or a
// reason.
function inflateWithin(deflated, limit) {
  const parts = [];
  let size = 0;
  let over = false;
  let ended = false;
  const inflater = new Inflate((chunk, final) => {
    size += chunk.length;
    if (size > limit) over = true;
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
  if (over) return { over: true };
  if (!ended) return { reason: 'it ends too soon' };
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return { bytes };
}

// The source in what a link holds (flags, name length, name, bytes):
// { source } or { reason }.
function sourceOf(contents) {
  if (contents.length < 2 || (contents[0] & ~1) !== 0) return { reason: 'it is not of a form this page writes' };
  const end = 2 + contents[1];
  if (end > contents.length) return { reason: 'its name is cut' };
  let name;
  try {
    name = new TextDecoder('utf-8', { fatal: true }).decode(contents.subarray(2, end));
  } catch {
    return { reason: 'its name is not UTF-8 text' };
  }
  return { source: { name, echo: (contents[0] & 1) === 1, bytes: contents.slice(end) } };
}

// A link of form 2: its length and check read first, the limit kept, then
// both checked against what it holds.
function readChecked(link) {
  const altered = 'it is not as it was written: it was altered, cut or added to';
  if (link.length < 1 + 2 + TRAILER) return { reason: altered + ' (it is too short to hold a source)' };
  const trailer = new DataView(link.buffer, link.byteOffset + link.length - TRAILER, TRAILER);
  const length = trailer.getUint32(0, true);
  const deflated = link.subarray(1, link.length - TRAILER);
  // Deflate gives at most 258 bytes for two bits (a length and a distance code of one bit each).
  if (length > deflated.length * 1032 + 1024) return { reason: altered + ' (it says that it holds more than its data can)' };
  if (length > INFLATED_LIMIT) {
    return { reason: 'it says that it holds ' + formatCount(length) + ' bytes, more than ' + megabytes(INFLATED_LIMIT) + ', the most a link may hold' };
  }
  const inflated = inflateWithin(deflated, length);
  if (inflated.reason) return { reason: altered + ' (' + inflated.reason + ')' };
  if (inflated.over || inflated.bytes.length !== length) return { reason: altered + ' (its length does not match what it holds)' };
  if (crc32(inflated.bytes) !== trailer.getUint32(4, true)) return { reason: altered + ' (its check does not match what it holds)' };
  return { ...sourceOf(inflated.bytes), checked: true };
}

// A link of form 1, which carries no check.
function readUnchecked(link) {
  const inflated = inflateWithin(link, INFLATED_LIMIT);
  if (inflated.over) return { reason: 'it would hold more than ' + megabytes(INFLATED_LIMIT) + ', the most a link may hold' };
  if (inflated.reason) return inflated;
  const { bytes } = inflated;
  if (bytes.length < 1 || bytes[0] !== 1) return { reason: 'it is not of a form this page writes' };
  return { ...sourceOf(bytes.subarray(1)), checked: false };
}

// What a shared link's fragment holds: { source: { bytes, name, echo },
// checked } (checked: whether the link carried a check, and met it) or
// { reason } when it holds none.
export function readLink(hash) {
  const text = fromBase64url(hash.slice(PREFIX.length));
  if (!text || text.bytes.length === 0) return { reason: 'it is not base64url text' };
  const link = text.bytes;
  // A deflate stream never begins with a block of the reserved type (bits 1 and 2 set).
  if ((link[0] & 6) !== 6) return readUnchecked(link);
  if (link[0] !== FORM_BYTE) return { reason: 'it is not of a form this page writes' };
  if (!text.canonical) return { reason: 'it is not as it was written: it was altered, cut or added to (it ends within a character)' };
  return readChecked(link);
}
