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
import { lineStretches, differingLines } from './linediff.js';

const $ = (id) => document.getElementById(id);
const comparison = new Compartment();
let view = null;        // the output pane
let reference = null;   // the name of the reference compared with; null for none
let shownCount = null;  // the count shown in the pane's head

let referenceLines = null; // the reference's lines, without their line ends
let counted = { doc: null, count: null }; // the count for the output as it was last counted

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
  const linesA = a.split('\n'), linesB = b.split('\n');
  const starts = (lines) => {
    const at = new Array(lines.length + 1);
    at[0] = 0;
    for (let i = 0; i < lines.length; ++i) at[i + 1] = at[i] + lines[i].length + 1;
    return at;
  };
  const startA = starts(linesA), startB = starts(linesB);
  const changes = [];
  for (const [fa, ta, fb, tb] of lineStretches(linesA, linesB)) {
    if (ta - fa === tb - fb && ta - fa <= PAIRS_MARKED) {
      let short = true;
      for (let i = 0; i < ta - fa && short; ++i) short = linesA[fa + i].length <= PAIR_LENGTH && linesB[fb + i].length <= PAIR_LENGTH;
      if (short) {
        for (let i = 0; i < ta - fa; ++i) {
          const offA = startA[fa + i], offB = startB[fb + i];
          for (const c of diff(linesA[fa + i], linesB[fb + i], charDiff)) {
            changes.push(new Change(c.fromA + offA, c.toA + offA, c.fromB + offB, c.toB + offB));
          }
        }
        continue;
      }
    }
    if (ta < linesA.length) changes.push(new Change(startA[fa], startA[ta], startB[fb], startB[tb]));
    else if (fa === ta) changes.push(new Change(a.length, a.length, startB[fb] - 1, b.length));
    else if (fb === tb) changes.push(new Change(startA[fa] - 1, a.length, b.length, b.length));
    else changes.push(new Change(startA[fa], a.length, startB[fb], b.length));
  }
  return changes;
}

// The lines that differ: for each changed stretch, the more of its lines in
// the output and in the reference; null with no reference.
export function differences() {
  if (reference === null) return null;
  const doc = view.state.doc;
  if (counted.doc !== doc) counted = { doc, count: differingLines(lineStretches(referenceLines, doc.toJSON())) };
  return counted.count;
}

function showCount() {
  const count = differences();
  if (count === shownCount) return;
  shownCount = count;
  if (count === null) return;
  $('difference-count').textContent = count === 0 ? 'Equal to ' + reference
    : count + (count === 1 ? ' line differs' : ' lines differ') + ' from ' + reference;
}

// The output pane's part: an empty place for the comparison, and the count
// kept up to date as the output changes.
export const compareExtension = [
  comparison.of([]),
  EditorView.updateListener.of((update) => { if (reference !== null && update.docChanged) showCount(); }),
];

function go(next) {
  if (reference === null) return false;
  return (next ? goToNextChunk : goToPreviousChunk)(view);
}

function end(status) {
  if (reference === null) return;
  const name = reference;
  reference = null;
  referenceLines = null;
  counted = { doc: null, count: null };
  shownCount = null;
  view.dispatch({ effects: comparison.reconfigure([]) });
  $('comparison').hidden = true;
  status('The comparison with ' + name + ' has ended.');
}

// Compares the output with the bytes of the file name from now on.
function start(bytes, name, status) {
  const lines = latin1(bytes).split(/\r\n|\r|\n/);
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop(); // the pane shows no line after the last line end
  reference = name;
  referenceLines = lines;
  counted = { doc: null, count: null };
  shownCount = null;
  view.dispatch({
    effects: comparison.reconfigure(unifiedMergeView({
      original: Text.of(lines), mergeControls: false, syntaxHighlightDeletions: false, gutter: true,
      diffConfig: { override: lineChanges },
    })),
  });
  $('comparison').hidden = false;
  showCount();
  const count = differences();
  status('Compared with ' + name + ': ' + (count === 0 ? 'no line differs.'
    : count + (count === 1 ? ' line differs' : ' lines differ') + '; F7 and Shift+F7 go from one to the next.'));
}

export function wireCompare(outputView, status) {
  view = outputView;
  const input = $('reference');
  input.addEventListener('change', async () => {
    if (input.files.length === 0) return;
    const file = input.files[0];
    start(new Uint8Array(await file.arrayBuffer()), file.name, status);
    input.value = ''; // so that the same file, changed meanwhile, can be compared again
  });
  $('next-difference').addEventListener('click', () => go(true));
  $('previous-difference').addEventListener('click', () => go(false));
  $('end-compare').addEventListener('click', () => end(status));
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F7' || event.ctrlKey || event.altKey || event.metaKey || reference === null) return;
    event.preventDefault();
    go(!event.shiftKey);
  });
}
