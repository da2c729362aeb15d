// The lines two texts have in common and the stretches where they differ:
// a shortest edit script of whole lines (the fewest lines taken out and
// put in), found exactly at any size, never cut short by a limit.
//
// Lines are numbered by their text first, so that lines are compared as
// numbers. Lines both texts begin or end with are common at once. A line
// that the other text does not hold at all can never be common, and is left
// out before the search: with a few lines changed in a large text, what is
// left is mostly equal and the search is short. What is left goes to the
// diff library (jsdiff), which finds a shortest edit script and, asked for
// no limit, never gives up.
import { diffArrays } from 'diff';

// Marks in match (a's line -> b's line, -1 for none) a longest common
// subsequence of a and b: the diff library's shortest edit script (Myers'
// O(ND) search), with no limit on its length and no time-out.
function common(a, b, match) {
  let i = 0, j = 0;
  for (const part of diffArrays(Array.from(a), Array.from(b))) {
    if (part.removed) i += part.count;
    else if (part.added) j += part.count;
    else for (let k = 0; k < part.count; ++k) match[i++] = j++;
  }
}

// The lines of a and b in common, as numbers (equal lines, equal numbers,
// all below kinds), a and b first and last lines unequal: for each line of
// a, the line of b it matches, or -1.
function matchNumbers(na, nb, kinds) {
  const match = new Int32Array(na.length).fill(-1);
  if (na.length === 0 || nb.length === 0) return match;
  // Only lines the other side holds too can be common: search those alone.
  const inA = new Uint8Array(kinds), inB = new Uint8Array(kinds);
  for (let i = 0; i < na.length; ++i) inA[na[i]] = 1;
  for (let j = 0; j < nb.length; ++j) inB[nb[j]] = 1;
  const keptA = new Int32Array(na.length), keptB = new Int32Array(nb.length);
  const sa = new Int32Array(na.length), sb = new Int32Array(nb.length);
  let ka = 0, kb = 0;
  for (let i = 0; i < na.length; ++i) if (inB[na[i]] === 1) { keptA[ka] = i; sa[ka++] = na[i]; }
  for (let j = 0; j < nb.length; ++j) if (inA[nb[j]] === 1) { keptB[kb] = j; sb[kb++] = nb[j]; }
  if (ka === 0 || kb === 0) return match;
  const sub = new Int32Array(ka).fill(-1);
  common(sa.subarray(0, ka), sb.subarray(0, kb), sub);
  for (let i = 0; i < ka; ++i) if (sub[i] >= 0) match[keptA[i]] = keptB[sub[i]];
  return match;
}

// The stretches between the matched lines (match: a's line -> b's, or -1).
function stretchesOf(match, lengthA, lengthB) {
  const stretches = [];
  let i = 0, j = 0;
  for (;;) {
    while (i < lengthA && j < lengthB && match[i] === j) { ++i; ++j; }
    if (i === lengthA && j === lengthB) break;
    const fromA = i, fromB = j;
    while (i < lengthA && match[i] < 0) ++i;
    j = i < lengthA ? match[i] : lengthB;
    stretches.push([fromA, i, fromB, j]);
  }
  return stretches;
}

// The lines both a and b begin with and end with: [start, endA, endB].
function commonEnds(a, b) {
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) ++start;
  let endA = a.length, endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) { --endA; --endB; }
  return [start, endA, endB];
}

// a's matches, from those of its middle part [start, endA) with b's [start, endB).
function wholeMatch(lengthA, start, endA, endB, middle) {
  const match = new Int32Array(lengthA);
  for (let i = 0; i < start; ++i) match[i] = i;
  for (let i = start; i < endA; ++i) match[i] = middle[i - start] < 0 ? -1 : middle[i - start] + start;
  for (let i = endA; i < lengthA; ++i) match[i] = i - endA + endB;
  return match;
}

// Numbers for lines, the same number for the same text, kept as lines come
// and go: a large text numbered once, then only the lines that change.
export function lineNumbering() {
  const numbers = new Map();
  return {
    // like: lines already numbered, and their numbers: the lines lines
    // begins and ends with in common with them are not looked up again.
    number(lines, like = null) {
      const out = new Int32Array(lines.length);
      let from = 0, to = lines.length;
      if (like !== null) {
        const [start, end, endLike] = commonEnds(lines, like.lines);
        out.set(like.numbers.subarray(0, start));
        out.set(like.numbers.subarray(endLike), end);
        from = start;
        to = end;
      }
      for (let i = from; i < to; ++i) {
        let n = numbers.get(lines[i]);
        if (n === undefined) numbers.set(lines[i], n = numbers.size);
        out[i] = n;
      }
      return out;
    },
    get kinds() { return numbers.size; },
  };
}

// The stretches where the lines a and b (arrays of strings) differ, in
// order: [fromA, toA, fromB, toB] each, line numbers from 0, ends excluded.
// Between two stretches, and before the first and after the last, the
// lines are equal; the stretches hold the fewest lines there can be.
export function lineStretches(a, b) {
  const [start, endA, endB] = commonEnds(a, b);
  const numbering = lineNumbering();
  const [na, nb] = [numbering.number(a.slice(start, endA)), numbering.number(b.slice(start, endB))];
  return stretchesOf(wholeMatch(a.length, start, endA, endB, matchNumbers(na, nb, numbering.kinds)), a.length, b.length);
}

// The same for lines already numbered (Int32Arrays, from one numbering
// with kinds numbers).
export function numberedStretches(na, nb, kinds) {
  const [start, endA, endB] = commonEnds(na, nb);
  const middle = matchNumbers(na.subarray(start, endA), nb.subarray(start, endB), kinds);
  return stretchesOf(wholeMatch(na.length, start, endA, endB, middle), na.length, nb.length);
}

// The lines that differ by the page's rule: each stretch counts the more
// of its lines on the two sides.
export const differingLines = (stretches) => stretches.reduce((sum, [fa, ta, fb, tb]) => sum + Math.max(ta - fa, tb - fb), 0);
