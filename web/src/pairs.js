// The pairing of the two panes' lines, as each pane holds it: which output
// lines each source line gave, as the translator told it while writing them
// (nothing of the translation is worked out again here), and the faults and
// warnings of the run. After every translation both panes get it by the same
// effect, each in its own state field; the tints, the marks, the pointing and
// F8 read it there. The numbers are held in typed arrays, whatever the size
// of the source.
import { StateEffect, StateField } from '@codemirror/state';

const WARNING = 1; // a line's kind: a warning and no fault
export const FAULT = 2;   // a line's kind: a fault

// map: two numbers a source line, its first output line and its number of
// output lines; sourceOf: the source line of each output line (from 1; 0:
// the header); rows: the run's faults ({ line, code }) and warnings ({ line,
// kind, text }) in order of their lines (faults.js); lineKinds: for each
// source line 0, WARNING or FAULT, the worst of its rows; describe(row): a
// row's words, as the marks' titles give them.
const UNPAIRED = {
  map: new Int32Array(0), sourceOf: new Int32Array(2), rows: [], lineKinds: new Uint8Array(0), describe: () => '',
};

// The pairing of a translation: its map, its sourceOf, its rows and how a
// row is described (describeRow).
export function pairsOf(map, sourceOf, rows, describeRow) {
  const lineKinds = new Uint8Array(Math.max(map.length >> 1, rows.length ? rows[rows.length - 1].line : 0) + 2);
  for (const row of rows) lineKinds[row.line] = Math.max(lineKinds[row.line], row.code !== undefined ? FAULT : WARNING);
  return { map, sourceOf, rows, lineKinds, describe: describeRow };
}

export const setPairs = StateEffect.define(); // a new translation's pairing (pairsOf) as value

export const pairsField = StateField.define({
  create: () => UNPAIRED,
  update(pairs, tr) {
    for (const effect of tr.effects) if (effect.is(setPairs)) return effect.value;
    return pairs;
  },
});

export const sourceLineCount = (pairs) => pairs.map.length >> 1;

// The output lines of a source line: [first, count]; [0, 0] for a line the
// translator has not read (after the last line end, or after a Ctrl-Z).
export function outputLinesOf(pairs, sourceLine) {
  if (sourceLine < 1 || sourceLine > sourceLineCount(pairs)) return [0, 0];
  return [pairs.map[2 * sourceLine - 2], pairs.map[2 * sourceLine - 1]];
}

// The source line an output line came from; 0 for the header, or none.
export const sourceLineOf = (pairs, outputLine) =>
  (outputLine > 0 && outputLine < pairs.sourceOf.length ? pairs.sourceOf[outputLine] : 0);

// The source line a pane's line belongs to (0: none).
export const ownerOf = (pairs, pane, paneLine) => (pane === 'source' ? paneLine : sourceLineOf(pairs, paneLine));

// The worst kind of the rows of a source line: 0, WARNING or FAULT.
export const kindOf = (pairs, sourceLine) =>
  (sourceLine > 0 && sourceLine < pairs.lineKinds.length ? pairs.lineKinds[sourceLine] : 0);

// The pairs, one a source line: [first output line, output lines], the
// header line being line 1.
export function lineMapOf(pairs) {
  const list = new Array(sourceLineCount(pairs));
  for (let i = 0; i < list.length; ++i) list[i] = [pairs.map[2 * i], pairs.map[2 * i + 1]];
  return list;
}
