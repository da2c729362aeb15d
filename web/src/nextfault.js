// F8 and Shift+F8: the caret goes to the next or the previous line with a
// fault or a warning, round at the ends (in the output to the first output
// line of that source line), and the line and its rows' meanings are said.
import { firstRowAt, spokenRows } from './faults.js';
import { pairsField, outputLinesOf, sourceLineOf } from './pairs.js';
import { panes, caretLine, putCaretOn } from './pointing.js';
import { announce } from './announce.js';
import { pageKeys } from './keymap.js';

// The source line with a row after the line from (backwards: before it),
// round at the ends, in rows sorted by line.
function faultyLineFrom(rows, from, backwards) {
  if (backwards) {
    const before = firstRowAt(rows, from) - 1;
    return rows[before >= 0 ? before : rows.length - 1].line;
  }
  const after = firstRowAt(rows, from + 1);
  return rows[after < rows.length ? after : 0].line;
}

// From the source line of the caret (in the output, of its line).
function goToFault(backwards) {
  const inOutput = panes.output.hasFocus;
  const pairs = panes[inOutput ? 'output' : 'source'].state.field(pairsField);
  const { rows } = pairs;
  if (rows.length === 0) return;
  const from = inOutput ? sourceLineOf(pairs, caretLine('output')) : caretLine('source');
  const target = faultyLineFrom(rows, from, backwards);
  if (inOutput) putCaretOn('output', outputLinesOf(pairs, target)[0]);
  else putCaretOn('source', target);
  announce(spokenRows(rows, target));
}

// F8 and Shift+F8 anywhere on the page (keymap.js).
export function wireFaultKeys() {
  pageKeys({ nextFault: () => goToFault(false), previousFault: () => goToFault(true) });
}
