// Bytes as text and back: each byte is shown as the one character of the
// same number (Latin-1), so that a file's bytes 0x00-0xFF come back unchanged
// when the text is turned into bytes again. And the lines of a source as the
// program reads them: the page's one home of that rule.

// A line ends at a CR LF, a CR alone or an LF alone (an LF then a CR is two
// line ends), as the program reads a source.
export const LINE_END = /\r\n?|\n/;
// Ctrl-Z ends the input: nothing after it is read.
export const CTRL_Z = '\x1a';

// The line ends of a text, one match each, in order.
const lineEnds = (text) => text.matchAll(new RegExp(LINE_END.source, 'g'));

// How many lines the program reads of a text: a last line without a line
// end counts too; nothing after a Ctrl-Z.
export function sourceLineCount(text) {
  const end = text.includes(CTRL_Z) ? text.indexOf(CTRL_Z) : text.length;
  let lines = 0;
  let after = 0; // just behind the last line end counted
  for (const found of lineEnds(text)) {
    if (found.index >= end) break;
    ++lines;
    after = found.index + found[0].length;
  }
  return after < end ? lines + 1 : lines;
}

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
  putBytes(text, bytes, 0, text.length);
  return bytes;
}

// The bytes of the first count characters of text, as bytesOf makes them,
// put into bytes from at on.
export function putBytes(text, bytes, at, count) {
  for (let i = 0; i < count; ++i) {
    const c = text.charCodeAt(i);
    bytes[at + i] = c <= 0xff ? c : 0x3f;
  }
}

export function countLineEnds(text) {
  let n = 0;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) ++n;
  return n;
}

// The characters of a text that have no Latin-1 byte (bytesOf makes each
// UTF-16 unit of them a '?'), a row for each line that holds any: { line,
// codes }, codes being the distinct code points in the order met. Lines are
// counted as the program counts them (LINE_END).
export function foreignCharacters(text) {
  const found = [];
  const foreign = /[^\u0000-\u00ff]/gu;
  const ends = lineEnds(text);
  let line = 1;
  let next = ends.next(); // the first line end not yet counted
  for (let match = foreign.exec(text); match !== null; match = foreign.exec(text)) {
    for (; !next.done && next.value.index < match.index; next = ends.next()) ++line;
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
