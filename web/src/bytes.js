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

// The characters of a text that have no Latin-1 byte (bytesOf makes each
// UTF-16 unit of them a '?'), a row for each line that holds any: { line,
// codes }, codes being the distinct code points in the order met. Lines are
// counted as the program counts them: CR LF, CR alone or LF ends one.
export function foreignCharacters(text) {
  const found = [];
  const foreign = /[^\u0000-\u00ff]/gu;
  let line = 1;
  let at = 0; // line ends are counted up to here
  for (let match = foreign.exec(text); match !== null; match = foreign.exec(text)) {
    for (; at < match.index; ++at) {
      const c = text.charCodeAt(at);
      if (c === 10 || (c === 13 && text.charCodeAt(at + 1) !== 10)) ++line;
    }
    const code = match[0].codePointAt(0);
    const last = found[found.length - 1];
    if (last && last.line === line) {
      if (!last.codes.includes(code)) last.codes.push(code);
    } else {
      found.push({ line, codes: [code] });
    }
  }
  return found;
}

// A character's name as the Unicode standard writes it: U+2018, U+1F600.
export const unicodeName = (code) => 'U+' + code.toString(16).toUpperCase().padStart(4, '0');
