// The line comparison alone, no browser: cd web/test && node --test linediff.unit.test.mjs (make web-unit)
// Every count is checked against the least number of lines changed, added
// or removed, worked out by the plain table of all distances (reckoning.mjs), and
// every alignment against the texts themselves.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { compareLines, lineNumbering, lineEdits, workExpected, linesOfBytes } from '../src/linediff.js';
import { lineDistance as distance, seededRandom as random } from './reckoning.mjs';

// The stretches are an alignment of a with b: in order, the lines between
// them equal, and each counts the more of its sides; their sum is the count.
function assertAlignment(a, b, { count, stretches }, what) {
  assert.equal(stretches.length % 4, 0, what);
  let i = 0, j = 0, sum = 0;
  for (let s = 0; s <= stretches.length; s += 4) {
    const [fa, ta, fb, tb] = s < stretches.length ? stretches.subarray(s, s + 4) : [a.length, a.length, b.length, b.length];
    assert.equal(fa - i, fb - j, `${what}: as many equal lines on both sides before stretch ${s / 4}`);
    for (; i < fa; ++i, ++j) assert.equal(a[i], b[j], `${what}: line ${i} of a and ${j} of b are aligned as equal`);
    assert.ok(ta >= fa && tb >= fb && (s === stretches.length || ta > fa || tb > fb), `${what}: stretch ${s / 4} is not empty`);
    sum += Math.max(ta - fa, tb - fb);
    [i, j] = [ta, tb];
  }
  assert.equal(sum, count, `${what}: the stretches count what the count says`);
}

const statements = ['\tLD\tA,#1', '\tLD\tA,#2', '\tADD\tA,#3', '\tRET', '\tNOP', '\tLDL\tA,@DC', '\tST\tA,@HL', '\tINC\tL'];

// n lines of the first `kinds` statements, at random.
const repeated = (next, n, kinds) => Array.from({ length: n }, () => statements[Math.floor(next() * kinds)]);

// lines with `edits` lines changed, removed or duplicated at random places.
function edited(next, lines, edits) {
  const out = lines.slice();
  for (let e = 0; e < edits; ++e) {
    const at = Math.floor(next() * out.length);
    const kind = Math.floor(next() * 3);
    if (kind === 0) out[at] = statements[Math.floor(next() * statements.length)];
    else if (kind === 1) out.splice(at, 1);
    else out.splice(at, 0, out[at]);
  }
  return out;
}

describe('line edit distance', () => {
  test('small cases: the count, and the line marked', () => {
    const six = ['; header', '\tLDL\tA,@DC', '\tLDL\tA,@DC', '\tLD\tA,#1', '\tLD\tA,#2', '\tLD\tA,#3', '\tRET'];
    const sixRef = six.map((line, i) => (i === 1 ? line + '\t; first' : i === 6 ? '\tRET\t; changed' : line));
    const cases = [
      // [what, a, b, the stretches expected, when only one alignment is least]
      ['two equal lines first, the first of them changed', six, sixRef, [1, 2, 1, 2, 6, 7, 6, 7]],
      ['equal', ['a', 'b'], ['a', 'b'], []],
      ['both empty', [], [], []],
      ['one empty', [], ['a', 'b', 'c'], [0, 0, 0, 3]],
      ['the other empty', ['a', 'b'], [], [0, 2, 0, 0]],
      ['a line changed between equal ones', ['a', 'x', 'a'], ['a', 'y', 'a'], [1, 2, 1, 2]],
      ['a line changed next to its twin', ['a', 'a', 'b'], ['a', 'c', 'b'], null],
      ['a line removed among repeats', ['a', 'b', 'a', 'b', 'a'], ['a', 'b', 'b', 'a'], null],
      ['a line added at the end', ['a'], ['a', 'b'], [1, 1, 1, 2]],
      ['changed lines next to identical ones', ['x', 'x', 'y', 'x', 'x'], ['x', 'x', 'z', 'x', 'x'], [2, 3, 2, 3]],
      // A shortest edit script (fewest lines taken out and put in) would keep
      // both `b` and count 4; changing the four lines counts 4 too, but one
      // line fewer is changed when `a` is aligned with `a`.
      ['a common line that an edit script keeps and the least changes do not', ['a', 'b', 'c', 'd'], ['b', 'x', 'y', 'z'], null],
    ];
    for (const [what, a, b, expected] of cases) {
      const result = compareLines(a, b);
      assert.equal(result.count, distance(a, b), what);
      assertAlignment(a, b, result, what);
      if (expected) assert.deepEqual(Array.from(result.stretches), expected, what);
    }
  });

  test('lines changed, removed and duplicated at random among a few repeated statements', () => {
    // Small and large parts, alike and unlike: the table, the diagonal search and the bit-parallel halving each meet them.
    for (const [seed, n, kinds, edits] of [[1, 40, 2, 6], [2, 100, 3, 12], [3, 300, 4, 40], [4, 700, 2, 300], [5, 700, 8, 5],
      [6, 1000, 5, 90], [7, 1500, 3, 1500], [8, 333, 1, 50], [9, 2500, 6, 400], [10, 65, 8, 65]]) {
      const next = random(seed);
      const a = repeated(next, n, kinds), b = edited(next, a, edits);
      const result = compareLines(a, b);
      const what = `seed ${seed}: ${n} lines of ${kinds} statements, ${edits} edits`;
      assert.equal(result.count, distance(a, b), what);
      assertAlignment(a, b, result, what);
    }
  });

  test('unlike texts of the same statements in another order, and texts with no line in common', () => {
    for (const [seed, n, m] of [[11, 2000, 2000], [12, 3000, 1200], [13, 97, 4000], [14, 4000, 33]]) {
      const next = random(seed);
      const a = repeated(next, n, 8), b = repeated(next, m, 8);
      const result = compareLines(a, b);
      assert.equal(result.count, distance(a, b), `seed ${seed}`);
      assertAlignment(a, b, result, `seed ${seed}`);
    }
    const lines = (n, tag) => Array.from({ length: n }, (_, i) => `${tag}${i}`);
    for (const [n, m] of [[20000, 20000], [20000, 5000], [1, 20000]]) {
      const result = compareLines(lines(n, 'a'), lines(m, 'b'));
      assert.equal(result.count, Math.max(n, m), `${n} by ${m} with no line in common`);
      assertAlignment(lines(n, 'a'), lines(m, 'b'), result, `${n} by ${m} with no line in common`);
    }
  });

  test('alike texts of 20,000 distinct lines with every 100th line changed, and one more line', () => {
    const a = Array.from({ length: 20000 }, (_, i) => `\tLD\tA,#${i % 16}\t; line ${i}`);
    const b = a.map((line, i) => (i % 100 === 99 ? `; changed ${i}` : line)).concat('; one line more');
    const result = compareLines(a, b);
    assert.equal(result.count, 201);
    assertAlignment(a, b, result, 'every 100th');
  });

  test('the search yields its work, about as much as it expects, and gives the same answer taken in steps', () => {
    const next = random(21);
    const a = repeated(next, 3000, 5), b = edited(next, a, 800);
    const numbering = lineNumbering();
    const [na, nb] = [numbering.number(a), numbering.number(b)];
    const edits = lineEdits(na, nb, numbering.distinctLines);
    let work = 0, steps = 0, step;
    while (!(step = edits.next()).done) {
      work += step.value;
      ++steps;
    }
    assert.ok(steps > 10, `${steps} steps`);
    const expected = workExpected(a.length, b.length);
    assert.ok(work > expected / 2 && work < expected * 1.25, `${work} done, ${expected} expected`);
    assert.equal(step.value.count, distance(a, b));
    assert.deepEqual(step.value, compareLines(a, b));
  });

  test('a file\'s lines: CR LF, LF or CR ends a line, no line after the last line end, a byte a character', () => {
    for (const [bytes, lines] of [
      ['a\r\nb\r\n', ['a', 'b']], ['a\nb', ['a', 'b']], ['a\rb\r', ['a', 'b']], ['a\r\r\nb', ['a', '', 'b']],
      ['a\n\n', ['a', '']], ['', ['']], ['\r\n', ['']], ['\n\r', ['', '']], ['\xe9\xff\x00', ['\xe9\xff\x00']],
      ['x'.repeat(70000) + '\n', ['x'.repeat(70000)]],
    ]) {
      const read = linesOfBytes(Buffer.from(bytes, 'latin1'));
      assert.equal(read.length, lines.length, JSON.stringify(bytes.slice(0, 20)));
      assert.deepEqual(read.all(), lines, JSON.stringify(bytes.slice(0, 20)));
    }
  });

  test('lines are numbered by their text alone', () => {
    const numbering = lineNumbering();
    assert.deepEqual(Array.from(numbering.number(['a', 'b', 'a', ''])), [0, 1, 0, 2]);
    assert.deepEqual(Array.from(numbering.number(['', 'c', 'b'])), [2, 3, 1]);
    assert.equal(numbering.distinctLines, 4);
  });
});
