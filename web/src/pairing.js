// The pairing of the two panes' lines and what is drawn of it: each source
// line and its output lines share a tint (tints.js); pointing at a line, or
// putting the caret on it, lights it and its partner lines and brings them
// into view (pointing.js); the gutters mark the lines with a fault or a
// warning (marks.js); F8 and Shift+F8 go from one such line to the next
// (nextfault.js). All of it reads the pairing each pane holds (pairs.js),
// which show() gives both panes after every translation.
import { pairsField, pairsOf, setPairs, lineMapOf } from './pairs.js';
import { tints } from './tints.js';
import { faultMarks, setBands, bandsAround } from './marks.js';
import { panes, attachPointing, followCaret, relight } from './pointing.js';
import { wireFaultKeys } from './nextfault.js';

export { outputKeys, selectSourceLine } from './pointing.js';

// What each pane ('source' or 'output') carries for the pairing: the
// pairing itself, the tints and lit lines, the marks' gutter, and the caret
// followed.
export function paneExtensions(pane) {
  return [pairsField, tints(pane), faultMarks(pane), followCaret(pane)];
}

// Joins the two views to the pairing (their containers, #source and
// #output, name the lit lines in data-highlight), and F8 to the page.
export function attach(sourceView, outputView) {
  attachPointing(sourceView, outputView);
  wireFaultKeys();
}

// After a translation: the new map (two numbers a source line: first output
// line, output lines), the source line of each output line (0 for the
// header), the rows of its faults ({ line, code }) and warnings ({ line,
// kind, text }) in order (faults.js) and how one of either is described.
export function show(map, sourceOf, rows, describeRow) {
  const pairs = pairsOf(map, sourceOf, rows, describeRow);
  for (const [pane, view] of Object.entries(panes)) {
    view.dispatch({ effects: [setPairs.of(pairs), setBands.of(bandsAround(pane, view, pairs))] });
  }
  relight(false);
}

// For scripts and tests: the pairs of the last translation, one a source
// line: [first output line, output lines], the header line being line 1.
export const lineMap = () => lineMapOf(panes.output.state.field(pairsField));
