// Bytes as text and back: each byte is shown as the one character of the
// same number (Latin-1), so that a file's bytes 0x00-0xFF come back unchanged
// when the text is turned into bytes again.

// One character per byte.
export function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return text;
}

// One byte per character; a character beyond Latin-1 has no byte and becomes '?'.
export function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    bytes[i] = c <= 0xff ? c : 0x3f;
  }
  return bytes;
}

export function countLineEnds(text) {
  let n = 0;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) ++n;
  return n;
}
