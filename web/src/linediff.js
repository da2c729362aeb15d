// The least number of whole lines changed, added or removed that turns one
// text into another (a line changed counts one), and the lines each pairs:
// one computation gives both the count and the alignment that shows it.
//
// Lines are numbered by their text first (equal lines, equal numbers), so
// that they compare as integers. Lines both texts begin or end with are
// equal at once. What is left goes to two searches:
// - while the texts are alike, the furthest point on each diagonal for
//   each number of edits, D = 0, 1, ... (O((N+M)D) at most; every 32nd
//   number of edits kept for the way back, the others made again then);
// - past that, the distance row by row, 32 lines to a machine word (the
//   bit-parallel edit distance, in bands of 32 lines, each band's steps
//   handed to the next, so that its memory is one row), halving the texts
//   at the line where an optimal alignment crosses their middle, until
//   each part is small or alike.
// Both are exact: the count is never an estimate, at any size. The
// searches are generators that yield the work done, so that a caller can
// pause them, tell how far they are, or drop them.
//
// A text is an Int32Array of line numbers below `distinctLines`, the number
// of distinct lines. The alignment is given as stretches, four numbers
// each in one Int32Array: [fromA, toA, fromB, toB], line numbers from 0,
// ends excluded; between two stretches, and before the first and after the
// last, the lines are equal, and each stretch counts the more of its lines
// on the two sides.

// A part of the texts this small (lines of one side times lines of the
// other) is solved by the table of all its distances.
const TABLE_MOST = 1 << 16;
// The diagonal search keeps every SPAN-th level of its edits for the way back.
const SPAN = 32;
// How much of the work of one bit-parallel pass over a part the diagonal
// search may spend before the part is halved instead.
const DIAGONAL_SHARE = 0.1;
// Lines to a machine word.
const WORD = 32;

// Numbers for lines, the same number for the same text, kept as lines come
// and go: a large text numbered once, then only the lines that change.
export function lineNumbering() {
  const numbers = new Map();
  return {
    number(lines) {
      const out = new Int32Array(lines.length);
      for (let i = 0; i < lines.length; ++i) {
        let n = numbers.get(lines[i]);
        if (n === undefined) numbers.set(lines[i], n = numbers.size);
        out[i] = n;
      }
      return out;
    },
    get distinctLines() { return numbers.size; },
  };
}

// The work of the bit-parallel search over a part of n by m lines: one
// step a word of 32 lines a column.
const wordSteps = (n, m) => Math.ceil(n / WORD) * m;

// About the work a comparison of n by m lines takes, in the units the
// search yields, when its texts are unlike: the bit-parallel pass over all
// of it, then over half of it, a quarter ..., and the diagonal search's
// share before each. Alike texts take far less.
export const workExpected = (n, m) => 2 * (1 + DIAGONAL_SHARE) * wordSteps(n, m) + n + m;

// One search over a (its lines by number) and b: the alignment goes into
// match (a's line -> b's line, or -1).
class Search {
  constructor(a, b, distinctLines) {
    this.a = a;
    this.b = b;
    this.match = new Int32Array(a.length).fill(-1);
    this.ra = a.slice().reverse();                  // a backwards, for the distances from the end
    this.rb = b.slice().reverse();                  // b backwards
    this.peq = new Int32Array(distinctLines);       // for each line number, the lines of the band holding it, a bit each
    this.steps = new Int8Array(b.length + 1);       // the band's last row, as steps from column to column (-1, 0, 1)
    this.forward = new Int32Array(b.length + 1);    // the distances from the start to the middle line of a
    this.backward = new Int32Array(b.length + 1);   // the distances from the middle line of a to the end
    this.seen = new Int32Array(distinctLines);      // the part (its mark) in which each line number was last seen in a
    this.mark = 0;
  }

  // into[j] = the distance between x[x0, x1) and y[y0, y0 + j), j = 0 ... y1 - y0.
  *lastRow(x, x0, x1, y, y0, y1, into) {
    const { peq, steps } = this, m = y1 - y0;
    steps.fill(1, 0, m); // the first row: j lines put in
    for (let r0 = x0; r0 < x1; r0 += WORD) {
      const h = Math.min(WORD, x1 - r0), top = h - 1;
      for (let r = 0; r < h; ++r) peq[x[r0 + r]] |= 1 << r;
      let pv = -1, mv = 0; // the first column: each line down one more
      for (let j = 0; j < m; ++j) {
        const hin = steps[j];
        const hneg = hin >>> 31, hpos = (hin + 1) >> 1;
        const eq0 = peq[y[y0 + j]];
        const xv = eq0 | mv;
        const eq = eq0 | hneg;
        const xh = ((((eq & pv) + pv) | 0) ^ pv) | eq;
        let ph = mv | ~(xh | pv);
        let mh = pv & xh;
        steps[j] = ((ph >>> top) & 1) - ((mh >>> top) & 1);
        ph = (ph << 1) | hpos;
        mh = (mh << 1) | hneg;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
      }
      for (let r = 0; r < h; ++r) peq[x[r0 + r]] = 0;
      yield m;
    }
    into[0] = x1 - x0;
    for (let j = 0; j < m; ++j) into[j + 1] = into[j] + steps[j];
  }

  // The part a[a0, a1) by b[b0, b1), n by m lines, by the table of all its distances.
  table(a0, a1, b0, b1) {
    const { a, b, match } = this, n = a1 - a0, m = b1 - b0, w = m + 1;
    const d = new Int32Array((n + 1) * w);
    for (let j = 0; j <= m; ++j) d[j] = j;
    for (let i = 1; i <= n; ++i) {
      const line = a[a0 + i - 1];
      d[i * w] = i;
      for (let j = 1; j <= m; ++j) {
        const diagonal = d[(i - 1) * w + j - 1] + (line === b[b0 + j - 1] ? 0 : 1);
        d[i * w + j] = Math.min(diagonal, d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1);
      }
    }
    for (let i = n, j = m; i > 0 && j > 0;) {
      const here = d[i * w + j];
      if (a[a0 + i - 1] === b[b0 + j - 1] && here === d[(i - 1) * w + j - 1]) {
        match[a0 + i - 1] = b0 + j - 1;
        --i; --j;
      } else if (here === d[(i - 1) * w + j - 1] + 1) {
        --i; --j;
      } else if (here === d[(i - 1) * w + j] + 1) {
        --i;
      } else {
        --j;
      }
    }
  }

  // Level d of the diagonal search over a[a0, a0 + n) by b[b0, b0 + m), from
  // level d - 1 (before): { now, work }, now[k + d] the furthest line of a
  // on diagonal k (k = j - i) with d edits, or -1; null once the work passes limit.
  level(a0, b0, n, m, before, d, limit) {
    const { a, b } = this, now = new Int32Array(2 * d + 1).fill(-1);
    let work = 0;
    for (let k = Math.max(-d, -n); k <= Math.min(d, m); ++k) {
      let i = furthestStart(before, d, k, n, m);
      if (i < 0) continue;
      const start = i;
      while (i < n && i + k < m && a[a0 + i] === b[b0 + i + k]) ++i;
      now[k + d] = i;
      work += 1 + i - start;
      if (work > limit) return null;
    }
    return { now, work };
  }

  // The diagonal search, d = 0, 1, ... edits until the end is reached:
  // true then, with the alignment in match; false when the work passes
  // budget. Every SPAN-th level is kept, and the way back makes the levels
  // between two kept ones again: the memory grows with the square of the
  // edits over SPAN.
  *diagonals(a0, a1, b0, b1, budget) {
    const { a, b } = this, n = a1 - a0, m = b1 - b0, goal = m - n;
    let first = 0;
    while (first < n && first < m && a[a0 + first] === b[b0 + first]) ++first;
    let level = Int32Array.of(first), work = 0, d = 0;
    const kept = [level];
    while (!(Math.abs(goal) <= d && level[goal + d] === n)) {
      const next = this.level(a0, b0, n, m, level, ++d, budget - work);
      if (next === null) return false;
      ({ now: level } = next);
      work += next.work;
      if (d % SPAN === 0) kept.push(level);
      yield next.work;
    }
    // Back from the end, a span of levels at a time.
    let k = goal, i = n;
    for (let top = d; top > 0;) {
      const base = Math.floor((top - 1) / SPAN) * SPAN, levels = [kept[base / SPAN]];
      for (let e = base + 1; e < top; ++e) {
        const next = this.level(a0, b0, n, m, levels[levels.length - 1], e, Infinity);
        levels.push(next.now);
        yield next.work;
      }
      [k, i] = this.traceBack(levels, base, top, k, i, a0, b0, n, m);
      top = base;
    }
    for (let x = 0; x < i; ++x) this.match[a0 + x] = b0 + x;
    return true;
  }

  // From level top back to level base + 1 (levels[e - base]: level e, the
  // levels below top), from line i of a on diagonal k: each level's slide
  // matched, then the edit before it; the diagonal and the line reached at
  // level base.
  traceBack(levels, base, top, k, i, a0, b0, n, m) {
    for (let d = top; d > base; --d) {
      const before = levels[d - 1 - base];
      const from = furthestStart(before, d, k, n, m);
      for (let x = from; x < i; ++x) this.match[a0 + x] = b0 + x + k;
      // The edit that started the slide: a line changed, one of a removed, or one of b added.
      const changed = k >= 1 - d && k <= d - 1 ? before[k + d - 1] : -1;
      if (changed >= 0 && changed + 1 === from && changed + 1 + k <= m) {
        i = changed;
      } else if (k <= d - 2 && before[k + d] >= 0 && before[k + d] + 1 === from) {
        i = before[k + d];
        ++k;
      } else {
        i = before[k + d - 2];
        --k;
      }
    }
    return [k, i];
  }

  // The part a[a0, a1) by b[b0, b1): its alignment into match.
  *solve(a0, a1, b0, b1) {
    const { a, b, match } = this;
    while (a0 < a1 && b0 < b1 && a[a0] === b[b0]) match[a0++] = b0++;
    while (a1 > a0 && b1 > b0 && a[a1 - 1] === b[b1 - 1]) match[--a1] = --b1;
    const n = a1 - a0, m = b1 - b0;
    if (n === 0 || m === 0) return;
    if (n * m <= TABLE_MOST) {
      this.table(a0, a1, b0, b1);
      yield n * m / WORD;
      return;
    }
    // No line in common: each line of the shorter side is changed, the rest are added or removed.
    ++this.mark;
    for (let i = a0; i < a1; ++i) this.seen[a[i]] = this.mark;
    let shared = false;
    for (let j = b0; j < b1 && !shared; ++j) shared = this.seen[b[j]] === this.mark;
    if (!shared) return;
    if (yield* this.diagonals(a0, a1, b0, b1, wordSteps(n, m) * DIAGONAL_SHARE)) return;
    // Halve a: the line of b where an optimal alignment crosses a's middle.
    const middle = (a0 + a1) >> 1, { forward, backward } = this;
    yield* this.lastRow(a, a0, middle, b, b0, b1, forward);
    yield* this.lastRow(this.ra, a.length - a1, a.length - middle, this.rb, b.length - b1, b.length - b0, backward);
    let split = 0;
    for (let j = 1; j <= m; ++j) if (forward[j] + backward[m - j] < forward[split] + backward[m - split]) split = j;
    yield* this.solve(a0, middle, b0, b0 + split);
    yield* this.solve(middle, a1, b0 + split, b1);
  }
}

// The furthest line of a a diagonal search can start its slide from on
// diagonal k with d edits, from the level before (before[k + d - 1]: its
// furthest line on diagonal k, or -1), by a line changed, a line of a
// removed or a line of b added; -1 when none reaches the diagonal.
function furthestStart(before, d, k, n, m) {
  let i = -1;
  if (k >= 1 - d && k <= d - 1) {
    const changed = before[k + d - 1];
    if (changed >= 0 && changed < n && changed + 1 + k <= m) i = changed + 1;
  }
  if (k <= d - 2) {
    const removed = before[k + d];
    if (removed >= 0 && removed < n && removed + 1 > i) i = removed + 1;
  }
  if (k >= 2 - d) {
    const added = before[k + d - 2];
    if (added >= 0 && added + k <= m && added > i) i = added;
  }
  return i;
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
    stretches.push(fromA, i, fromB, j);
  }
  return Int32Array.from(stretches);
}

// The lines that differ: each stretch counts the more of its lines on the two sides.
function differingLines(stretches) {
  let count = 0;
  for (let s = 0; s < stretches.length; s += 4) count += Math.max(stretches[s + 1] - stretches[s], stretches[s + 3] - stretches[s + 2]);
  return count;
}

// The comparison of a and b (Int32Arrays of line numbers below
// distinctLines): a generator that yields the work it has done since it last yielded (of
// workAtMost(a.length, b.length) at most) and returns { count, stretches }.
export function* lineEdits(a, b, distinctLines) {
  const search = new Search(a, b, distinctLines);
  yield* search.solve(0, a.length, 0, b.length);
  const stretches = stretchesOf(search.match, a.length, b.length);
  return { count: differingLines(stretches), stretches };
}

// Runs a comparison to its end: { count, stretches }.
export function finish(edits) {
  for (;;) {
    const step = edits.next();
    if (step.done) return step.value;
  }
}

// The lines of a file's bytes as they are compared: CR LF, LF or CR ends a
// line, and no line follows the last line end. { length, text(i), all() }:
// the number of lines, line i's text (a character a byte), all of them;
// only the lines asked for are made into text.
export function linesOfBytes(bytes) {
  const starts = [], ends = [];
  let start = 0;
  for (let i = 0; i < bytes.length; ++i) {
    const c = bytes[i];
    if (c !== 10 && c !== 13) continue;
    starts.push(start);
    ends.push(i);
    if (c === 13 && bytes[i + 1] === 10) ++i;
    start = i + 1;
  }
  if (start < bytes.length || starts.length === 0) {
    starts.push(start);
    ends.push(bytes.length);
  }
  const text = (i) => {
    let line = '';
    for (let at = starts[i]; at < ends[i]; at += 0x8000) line += String.fromCharCode.apply(null, bytes.subarray(at, Math.min(ends[i], at + 0x8000)));
    return line;
  };
  return { length: starts.length, text, all: () => Array.from(starts, (_, i) => text(i)) };
}

// The comparison of two arrays of lines, at once: { count, stretches }.
export function compareLines(linesA, linesB) {
  const numbering = lineNumbering();
  const [a, b] = [numbering.number(linesA), numbering.number(linesB)];
  return finish(lineEdits(a, b, numbering.distinctLines));
}
