// What the tests work out on their own, with no browser and no build: the
// line edit distance a comparison must count, and seeded random numbers.

// The line edit distance, worked out here: the least number of lines
// changed, added or removed that turn lines a into lines b, a line changed
// counting one; by the table of all distances, a row at a time.
export function lineDistance(a, b) {
  const numbers = new Map();
  const number = (line) => {
    if (!numbers.has(line)) numbers.set(line, numbers.size);
    return numbers.get(line);
  };
  const [x, y] = [Int32Array.from(a, number), Int32Array.from(b, number)];
  let row = Int32Array.from({ length: y.length + 1 }, (_, j) => j), next = new Int32Array(y.length + 1);
  for (let i = 1; i <= x.length; ++i) {
    next[0] = i;
    for (let j = 1; j <= y.length; ++j) {
      let d = row[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1);
      if (row[j] + 1 < d) d = row[j] + 1;
      if (next[j - 1] + 1 < d) d = next[j - 1] + 1;
      next[j] = d;
    }
    [row, next] = [next, row];
  }
  return row[y.length];
}

// A seeded random number in [0, 1).
export function seededRandom(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    return x / 4294967296;
  };
}
