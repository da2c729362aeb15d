// bytes.js under plain node, no browser: the page's one rule of where a
// source line ends, held to the native program's own count of lines, and
// the bytes of a text and back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageModules } from './page_modules.mjs';
import { runNative } from './native.mjs';

const { LINE_END, CTRL_Z, sourceLineCount, foreignCharacters, latin1, bytesOf, unicodeName } =
  await pageModules("export * from './bytes.js';");

// Sources that try each way a line may end, and the program's Ctrl-Z.
const SOURCES = ['', 'NOP', 'NOP\r\n', 'NOP\r', 'NOP\n', 'A\r\nB', 'A\rB', 'A\nB', 'A\n\rB', 'A\r\r\nB\n\n', '\n',
  '\r\n\r\n', 'A\x1aB\r\nC', '\x1a', 'A\r\x1a\nB', '\x1aA\r\n', 'A\r\nB\x1a', ' \t\r \n'];

test('the lines of a source are those the program reads', () => {
  for (const source of SOURCES) {
    const summary = /Source lines \/ errors: (\d+) \//.exec(runNative(Buffer.from(source, 'latin1'), 'lines.inp').console);
    assert.equal(sourceLineCount(source), Number(summary[1]), JSON.stringify(source));
  }
});

test('a line end is a CR LF, a CR or an LF, and Ctrl-Z ends the input', () => {
  assert.deepEqual('A\r\nB\rC\nD\n\rE'.split(LINE_END), ['A', 'B', 'C', 'D', '', 'E']);
  assert.equal(CTRL_Z, '\x1a');
  // A large source counts as fast as its lines come: a count the test works out itself.
  const lines = Array.from({ length: 100000 }, (_, i) => 'L' + i + ['\r\n', '\r', '\n'][i % 3]).join('');
  assert.equal(sourceLineCount(lines), 100000);
  assert.equal(sourceLineCount(lines + 'LAST'), 100001);
});

test('characters without a Latin-1 byte are found on the line the program counts', () => {
  const cases = [
    ['\u0100', [{ line: 1, codes: [0x100] }]],
    ['a\r\nb\u0100\u0100\u2018', [{ line: 2, codes: [0x100, 0x2018] }]],
    ['a\rb\u0100', [{ line: 2, codes: [0x100] }]],
    ['a\n\rb\u{1F600}', [{ line: 3, codes: [0x1f600] }]],
    ['\u0100\n\n\u0101\r\n\u0100', [{ line: 1, codes: [0x100] }, { line: 3, codes: [0x101] }, { line: 4, codes: [0x100] }]],
    ['\u00ff\u00e9 plain Latin-1', []],
  ];
  for (const [text, found] of cases) assert.deepEqual(foreignCharacters(text), found, JSON.stringify(text));
  assert.equal(unicodeName(0x1f600), 'U+1F600');
  assert.equal(unicodeName(0x2018), 'U+2018');
});

test('every byte comes back as it went; a character beyond Latin-1 is a ?', () => {
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  assert.deepEqual(bytesOf(latin1(all)), all);
  // One UTF-16 unit a byte: a character beyond U+FFFF is two.
  assert.deepEqual(Array.from(bytesOf('a\u0100\u{1F600}')), [0x61, 0x3f, 0x3f, 0x3f]);
  const large = new Uint8Array(300000).fill(0x41);
  assert.equal(latin1(large).length, 300000);
});
