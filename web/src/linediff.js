// The lines two texts have in common and the stretches where they differ:
// a shortest edit script of whole lines (the fewest lines taken out and
// put in), found exactly at any size, never cut short by a limit.
//
// Lines are numbered by their text first, so that lines are compared as
// numbers. Lines both texts begin or end with are common at once. A line
// that the other text does not hold at all can never be common, and is left
// out before the search: with a few lines changed in a large text, what is
// left is mostly equal and the search is short. What is left is searched by
// halves (the middle snake of an O(ND) search), in space linear in the
// lines.

// Numbers the lines of a and b by their text: equal lines, equal numbers.
function numbered(a, b) {
  const numbers = new Map();
  const number = (lines) => {
    const out = new Int32Array(lines.length);
    for (let i = 0; i < lines.length; ++i) {
      let n = numbers.get(lines[i]);
      if (n === undefined) numbers.set(lines[i], n = numbers.size);
      out[i] = n;
    }
    return out;
  };
  const na = number(a);
  return [na, number(b), numbers.size];
}

// The furthest reaches along each diagonal, forwards and backwards; kept
// between searches, and marked unreached (-1) only as far out as a search
// goes.
let forward = new Int32Array(0);
let backward = new Int32Array(0);

// A point on a shortest path from (0, 0) to (n, m) through a[aLo..] and
// b[bLo..], both n and m above 0 and their first and last lines unequal:
// [x, y], where the path may be cut in two.
function middle(a, aLo, n, b, bLo, m) {
  const most = (n + m + 1) >> 1;
  const offset = most + 1;
  const size = 2 * most + 3;
  if (forward.length < size) {
    forward = new Int32Array(size);
    backward = new Int32Array(size);
  }
  const delta = n - m;
  const odd = (delta & 1) !== 0;
  // Diagonals up to `marked` from the middle are marked unreached.
  let marked = -1;
  const markTo = (radius) => {
    const to = Math.min(radius, offset);
    for (let r = marked + 1; r <= to; ++r) {
      forward[offset + r] = -1; forward[offset - r] = -1;
      backward[offset + r] = -1; backward[offset - r] = -1;
    }
    if (to > marked) marked = to;
  };
  markTo(1);
  forward[offset + 1] = 0;
  backward[offset + 1] = 0;
  let k1start = 0, k1end = 0, k2start = 0, k2end = 0;
  for (let d = 0; d < most; ++d) {
    markTo(d + 1 + Math.abs(delta));
    for (let k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
      const at = offset + k1;
      let x1 = k1 === -d || (k1 !== d && forward[at - 1] < forward[at + 1]) ? forward[at + 1] : forward[at - 1] + 1;
      let y1 = x1 - k1;
      while (x1 < n && y1 < m && a[aLo + x1] === b[bLo + y1]) { ++x1; ++y1; }
      forward[at] = x1;
      if (x1 > n) k1end += 2;
      else if (y1 > m) k1start += 2;
      else if (odd) {
        const other = offset + delta - k1;
        if (other >= 0 && other < size && backward[other] !== -1 && x1 >= n - backward[other]) return [x1, y1];
      }
    }
    for (let k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
      const at = offset + k2;
      let x2 = k2 === -d || (k2 !== d && backward[at - 1] < backward[at + 1]) ? backward[at + 1] : backward[at - 1] + 1;
      let y2 = x2 - k2;
      while (x2 < n && y2 < m && a[aLo + n - x2 - 1] === b[bLo + m - y2 - 1]) { ++x2; ++y2; }
      backward[at] = x2;
      if (x2 > n) k2end += 2;
      else if (y2 > m) k2start += 2;
      else if (!odd) {
        const other = offset + delta - k2;
        if (other >= 0 && other < size && forward[other] !== -1) {
          const x1 = forward[other];
          if (x1 >= n - x2) return [x1, offset + x1 - other];
        }
      }
    }
  }
  return null; // no line in common
}

// Marks in match (a's line -> b's line, -1 for none) a longest common
// subsequence of a[aLo, aHi) and b[bLo, bHi).
function common(a, aLo, aHi, b, bLo, bHi, match) {
  const todo = [aLo, aHi, bLo, bHi];
  while (todo.length > 0) {
    let bEnd = todo.pop(), bStart = todo.pop(), aEnd = todo.pop(), aStart = todo.pop();
    while (aStart < aEnd && bStart < bEnd && a[aStart] === b[bStart]) match[aStart++] = bStart++;
    while (aStart < aEnd && bStart < bEnd && a[aEnd - 1] === b[bEnd - 1]) match[--aEnd] = --bEnd;
    if (aStart === aEnd || bStart === bEnd) continue;
    const cut = middle(a, aStart, aEnd - aStart, b, bStart, bEnd - bStart);
    if (cut === null) continue;
    const [x, y] = cut;
    todo.push(aStart, aStart + x, bStart, bStart + y, aStart + x, aEnd, bStart + y, bEnd);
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
  common(sa, 0, ka, sb, 0, kb, sub);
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
  const [na, nb, kinds] = numbered(a.slice(start, endA), b.slice(start, endB));
  return stretchesOf(wholeMatch(a.length, start, endA, endB, matchNumbers(na, nb, kinds)), a.length, b.length);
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
