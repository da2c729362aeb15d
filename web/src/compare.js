// A comparison of the output with a reference: a CALM file opened with
// Compare with... (an earlier hand conversion, an output kept from before).
// The output pane marks its lines that differ and shows the reference's
// lines under them (the merge package's unified view); the count of lines
// that differ stands in the pane's head; F7 and Shift+F7 (or Next and
// Previous) go to the next and the previous difference; End comparison
// ends it. The comparison follows the output as the source changes. Lines
// are compared without their line ends: the reference may end its lines
// with CR LF, LF or CR, and its last line may have one or not.
//
// Whole lines are compared, exactly, at any size (linediff.js): the
// stretches of lines that differ are the fewest there can be. The count
// comes from a comparison of the whole output with the whole reference;
// the marks in the pane come from the same comparison, made again by the
// merge package over the part of the output that changed.
import { Compartment, Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { unifiedMergeView, goToNextChunk, goToPreviousChunk, Change, diff } from '@codemirror/merge';
import { latin1 } from './bytes.js';
import { showWords } from './names.js';
import { lineStretches, numberedStretches, lineNumbering, differingLines } from './linediff.js';
import { $ } from './dom.js';

const comparison = new Compartment();
let view = null;        // the output pane
let reference = null;   // the name of the reference compared with; null for none
let shownCount = null;  // the count shown in the pane's head
let keep = () => {};    // keep(reference): tells the shown file's record its comparison, { name, bytes } or null

// The lines compared as numbers: the reference's, once; the output's, kept
// up to date line by line as the output changes.
let numbering = null;
let referenceNumbers = null;
let output = { doc: null, numbers: null };
let counted = { doc: null, count: null }; // the count for the output as it was last counted
let firstBuild = null;  // the stretches found as the comparison starts, for the merge view's first look

// A stretch of lines the same number on both sides, few and short, marks
// the characters that differ in each pair of lines; any other stretch is
// marked as whole lines.
const PAIRS_MARKED = 16;
const PAIR_LENGTH = 2000;
const charDiff = { scanLimit: 500 }; // where the characters differ within a line: its look only, not the count

// The changes from text a to text b (the reference and the output, or a
// part of each) as the merge package wants them: whole lines, each stretch
// of lines that differ from its first line's start to the next equal
// line's start (at the end of a text, to its end, taking the line end
// before it when one side has no line of its own there).
function lineChanges(a, b) {
  let sideA, sideB, stretches;
  if (firstBuild !== null && a.length === firstBuild.original.length && b.length === firstBuild.doc.length) {
    // The whole reference and the whole output, compared already: only the
    // lines at the stretches' ends are looked up.
    const side = (text) => ({ count: text.lines, text: (i) => text.line(i + 1).text, start: (i) => text.line(i + 1).from });
    [sideA, sideB, stretches] = [side(firstBuild.original), side(firstBuild.doc), firstBuild.stretches];
  } else {
    const side = (lines) => {
      const starts = new Array(lines.length + 1);
      starts[0] = 0;
      for (let i = 0; i < lines.length; ++i) starts[i + 1] = starts[i] + lines[i].length + 1;
      return { count: lines.length, text: (i) => lines[i], start: (i) => starts[i] };
    };
    const linesA = a.split('\n'), linesB = b.split('\n');
    [sideA, sideB, stretches] = [side(linesA), side(linesB), lineStretches(linesA, linesB)];
  }
  firstBuild = null;
  const changes = [];
  for (const [fa, ta, fb, tb] of stretches) {
    if (ta - fa === tb - fb && ta - fa <= PAIRS_MARKED) {
      let pairs = [];
      for (let i = 0; i < ta - fa && pairs !== null; ++i) {
        const lineA = sideA.text(fa + i), lineB = sideB.text(fb + i);
        if (lineA.length <= PAIR_LENGTH && lineB.length <= PAIR_LENGTH) pairs.push([lineA, lineB]);
        else pairs = null;
      }
      if (pairs !== null) {
        pairs.forEach(([lineA, lineB], i) => {
          const offA = sideA.start(fa + i), offB = sideB.start(fb + i);
          for (const c of diff(lineA, lineB, charDiff)) changes.push(new Change(c.fromA + offA, c.toA + offA, c.fromB + offB, c.toB + offB));
        });
        continue;
      }
    }
    if (ta < sideA.count) changes.push(new Change(sideA.start(fa), sideA.start(ta), sideB.start(fb), sideB.start(tb)));
    else if (fa === ta) changes.push(new Change(a.length, a.length, sideB.start(fb) - 1, b.length));
    else if (fb === tb) changes.push(new Change(sideA.start(fa) - 1, a.length, b.length, b.length));
    else changes.push(new Change(sideA.start(fa), a.length, sideB.start(fb), b.length));
  }
  return changes;
}

// The output's lines as numbers, kept up to date from the change that made
// the update: only the lines it touched are numbered again.
function numberOutput(update) {
  const doc = update ? update.state.doc : view.state.doc;
  if (output.doc === doc) return;
  if (update && output.doc === update.startState.doc) {
    let fromA = Infinity, toA = -1, toB = -1;
    update.changes.iterChangedRanges((fa, ta, fb, tb) => {
      fromA = Math.min(fromA, fa);
      toA = Math.max(toA, ta);
      toB = Math.max(toB, tb);
    });
    const before = update.startState.doc;
    const first = before.lineAt(fromA).number - 1; // the lines before it are as they were
    const endBefore = before.lineAt(toA).number, endNow = doc.lineAt(toB).number;
    const lines = [];
    for (const text of doc.iterLines(first + 1, endNow + 1)) lines.push(text);
    const numbers = new Int32Array(doc.lines);
    numbers.set(output.numbers.subarray(0, first));
    numbers.set(numbering.number(lines), first);
    numbers.set(output.numbers.subarray(endBefore), first + lines.length);
    output = { doc, numbers };
  } else {
    output = { doc, numbers: numbering.number(doc.toJSON()) };
  }
}

// The lines that differ: for each changed stretch, the more of its lines in
// the output and in the reference; null with no reference.
export function differences() {
  if (reference === null) return null;
  const doc = view.state.doc;
  if (counted.doc !== doc) {
    numberOutput(null);
    counted = { doc, count: differingLines(numberedStretches(referenceNumbers, output.numbers, numbering.kinds)) };
  }
  return counted.count;
}

function showCount() {
  const count = differences();
  if (count === shownCount) return;
  shownCount = count;
  if (count === null) return;
  const name = reference;
  if (count === 0) showWords($('difference-count'), 'Equal to ', { name });
  else showWords($('difference-count'), count + (count === 1 ? ' line differs' : ' lines differ') + ' from ', { name });
}

// The output pane's part: an empty place for the comparison, and the count
// kept up to date as the output changes.
export const compareExtension = [
  comparison.of([]),
  EditorView.updateListener.of((update) => {
    if (reference === null || !update.docChanged) return;
    numberOutput(update);
    showCount();
  }),
];

function go(next) {
  if (reference === null) return false;
  return (next ? goToNextChunk : goToPreviousChunk)(view);
}

function end(status) {
  if (reference === null) return;
  const name = reference;
  put(null);
  keep(null);
  status('The comparison with ', { name }, ' has ended.');
}

// Puts a comparison in the output pane ({ name, bytes } of the reference),
// or none (null), and says nothing: the comparison of the file shown.
export const showComparison = (compared) => put(compared);

// The reference as the pane shows it: a stretch of more than SHOWN_MOST of
// its lines that differ shows the first SHOWN_MOST of them and a line that
// says how many more there are (the count is made from the whole
// reference), so that a large stretch does not fill the page with lines;
// and the stretches in the lines shown.
const SHOWN_MOST = 200;
function shownReference(lines, stretches) {
  if (stretches.every(([fa, ta]) => ta - fa <= SHOWN_MOST + 1)) return { lines, stretches };
  const shown = [], moved = [];
  let at = 0;
  for (const [fa, ta, fb, tb] of stretches) {
    for (let i = at; i < fa; ++i) shown.push(lines[i]);
    const from = shown.length;
    if (ta - fa <= SHOWN_MOST + 1) {
      for (let i = fa; i < ta; ++i) shown.push(lines[i]);
    } else {
      for (let i = fa; i < fa + SHOWN_MOST; ++i) shown.push(lines[i]);
      shown.push(`\u2026 and ${ta - fa - SHOWN_MOST} more lines of the reference, not shown`); // '\u2026' is in no output
    }
    moved.push([from, shown.length, fb, tb]);
    at = ta;
  }
  for (let i = at; i < lines.length; ++i) shown.push(lines[i]);
  return { lines: shown, stretches: moved };
}

function put(compared) {
  if (compared === null) {
    if (reference === null) return;
    reference = null;
    numbering = null;
    referenceNumbers = null;
    output = { doc: null, numbers: null };
    counted = { doc: null, count: null };
    shownCount = null;
    view.dispatch({ effects: comparison.reconfigure([]) });
    $('comparison').hidden = true;
    return;
  }
  const { bytes, name } = compared;
  const lines = latin1(bytes).split(/\r\n|\r|\n/);
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop(); // the pane shows no line after the last line end
  reference = name;
  numbering = lineNumbering();
  const doc = view.state.doc;
  const outputLines = doc.toJSON();
  output = { doc, numbers: numbering.number(outputLines) };
  referenceNumbers = numbering.number(lines, { lines: outputLines, numbers: output.numbers });
  const stretches = numberedStretches(referenceNumbers, output.numbers, numbering.kinds);
  counted = { doc, count: differingLines(stretches) };
  const shown = shownReference(lines, stretches);
  const original = Text.of(shown.lines);
  firstBuild = { stretches: shown.stretches, original, doc };
  shownCount = null;
  view.dispatch({
    effects: comparison.reconfigure(unifiedMergeView({
      original, mergeControls: false, syntaxHighlightDeletions: false, gutter: true,
      diffConfig: { override: lineChanges },
    })),
  });
  $('comparison').hidden = false;
  showCount();
}

// Compares the output with the bytes of the file name from now on.
function start(bytes, name, status) {
  put({ bytes, name });
  keep({ bytes, name });
  const count = differences();
  status('Compared with ', { name }, ': ' + (count === 0 ? 'no line differs.'
    : count + (count === 1 ? ' line differs' : ' lines differ') + '; F7 and Shift+F7 go from one to the next.'));
}

// keepComparison(reference): the shown file's comparison started ({ name, bytes }) or ended (null).
export function wireCompare(outputView, status, keepComparison) {
  view = outputView;
  keep = keepComparison;
  const input = $('reference');
  input.addEventListener('change', async () => {
    if (input.files.length === 0) return;
    const file = input.files[0];
    start(new Uint8Array(await file.arrayBuffer()), file.name, status);
    input.value = ''; // so that the same file, changed meanwhile, can be compared again
  });
  $('next-difference').addEventListener('click', () => go(true));
  $('previous-difference').addEventListener('click', () => go(false));
  // The button hides itself: the focus goes to the output, not to the page.
  $('end-compare').addEventListener('click', () => { end(status); view.focus(); });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F7' || event.ctrlKey || event.altKey || event.metaKey || reference === null) return;
    event.preventDefault();
    go(!event.shiftKey);
  });
}
