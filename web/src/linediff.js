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

// The stretches where the lines a and b (arrays of strings) differ, in
// order: [fromA, toA, fromB, toB] each, line numbers from 0, ends excluded.
// Between two stretches, and before the first and after the last, the
// lines are equal; the stretches hold the fewest lines there can be.
export function lineStretches(a, b) {
  const match = new Int32Array(a.length).fill(-1);
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) { match[start] = start; ++start; }
  let endA = a.length, endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) match[--endA] = --endB;
  if (endA > start && endB > start) {
    // Only lines the other side holds too can be common: search those alone.
    const [na, nb, kinds] = numbered(a.slice(start, endA), b.slice(start, endB));
    const inA = new Uint8Array(kinds), inB = new Uint8Array(kinds);
    for (const n of na) inA[n] = 1;
    for (const n of nb) inB[n] = 1;
    const keptA = [], keptB = [];
    for (let i = 0; i < na.length; ++i) if (inB[na[i]]) keptA.push(i);
    for (let j = 0; j < nb.length; ++j) if (inA[nb[j]]) keptB.push(j);
    if (keptA.length > 0 && keptB.length > 0) {
      const sa = Int32Array.from(keptA, (i) => na[i]), sb = Int32Array.from(keptB, (j) => nb[j]);
      const sub = new Int32Array(sa.length).fill(-1);
      common(sa, 0, sa.length, sb, 0, sb.length, sub);
      for (let i = 0; i < sub.length; ++i) if (sub[i] >= 0) match[start + keptA[i]] = start + keptB[sub[i]];
    }
  }
  const stretches = [];
  let i = 0, j = 0;
  for (;;) {
    while (i < a.length && j < b.length && match[i] === j) { ++i; ++j; }
    if (i === a.length && j === b.length) break;
    const fromA = i, fromB = j;
    while (i < a.length && match[i] < 0) ++i;
    j = i < a.length ? match[i] : b.length;
    stretches.push([fromA, i, fromB, j]);
  }
  return stretches;
}

// The lines that differ by the page's rule: each stretch counts the more
// of its lines on the two sides.
export const differingLines = (stretches) => stretches.reduce((sum, [fa, ta, fb, tb]) => sum + Math.max(ta - fa, tb - fb), 0);
