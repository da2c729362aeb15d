// A comparison of the output with a reference: a CALM file opened with
// Compare with... (an earlier hand conversion, an output kept from before).
// The output pane marks its lines that differ and shows the reference's
// lines under them (the merge package's unified view); the count of lines
// that differ stands in the pane's head; F7 and Shift+F7 (or Next and
// Previous) go to the next and the previous difference; End comparison
// ends it. The comparison follows the output as the source changes. Lines
// are compared without their line ends: the reference may end its lines
// with CR LF, LF or CR, and its last line may have one or not.
import { Compartment, Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { unifiedMergeView, getChunks, getOriginalDoc, goToNextChunk, goToPreviousChunk } from '@codemirror/merge';
import { latin1 } from './bytes.js';

const $ = (id) => document.getElementById(id);
const comparison = new Compartment();
let view = null;        // the output pane
let reference = null;   // the name of the reference compared with; null for none
let shownCount = null;  // the count shown in the pane's head
let keep = () => {};    // keep(reference): tells the shown file's record its comparison, { name, bytes } or null

// The lines a chunk covers in a text, from its start to its end.
const linesOf = (doc, from, to, end) => (from < to ? doc.lineAt(end).number - doc.lineAt(from).number + 1 : 0);

// The lines that differ: for each changed stretch, the more of its lines in
// the output and in the reference; null with no reference.
export function differences() {
  if (reference === null) return null;
  const found = getChunks(view.state);
  if (!found) return null;
  const original = getOriginalDoc(view.state);
  let count = 0;
  for (const chunk of found.chunks) {
    count += Math.max(linesOf(original, chunk.fromA, chunk.toA, chunk.endA),
      linesOf(view.state.doc, chunk.fromB, chunk.toB, chunk.endB));
  }
  return count;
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
  put(null);
  keep(null);
  status('The comparison with ' + name + ' has ended.');
}

// Puts a comparison in the output pane ({ name, bytes } of the reference),
// or none (null), and says nothing: the comparison of the file shown.
export const showComparison = (compared) => put(compared);

function put(compared) {
  if (compared === null) {
    if (reference === null) return;
    reference = null;
    shownCount = null;
    view.dispatch({ effects: comparison.reconfigure([]) });
    $('comparison').hidden = true;
    return;
  }
  const { bytes, name } = compared;
  const lines = latin1(bytes).split(/\r\n|\r|\n/);
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop(); // the pane shows no line after the last line end
  reference = name;
  shownCount = null;
  view.dispatch({
    effects: comparison.reconfigure(unifiedMergeView({
      original: Text.of(lines), mergeControls: false, syntaxHighlightDeletions: false, gutter: true,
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
  status('Compared with ' + name + ': ' + (count === 0 ? 'no line differs.'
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
