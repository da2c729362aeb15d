// Lighting and pointing: pointing at a line, or putting the caret on it,
// lights it and its partner lines in the other pane (tints.js draws them)
// and brings those into view; in the output Enter (or a click) selects the
// source line. The line under the pointer comes from the editor's height
// map, the scrolling from the editor's own means.
import { EditorView } from '@codemirror/view';
import { pairsField, outputLinesOf, sourceLineOf } from './pairs.js';
import { litField, lightLines } from './tints.js';

export const panes = {};      // the page's two EditorViews, source and output (attachPointing)
let hovered = null;           // the page's one pointer: { pane, line } under it; null: none
const caretLines = { source: 0, output: 0 }; // the caret's line in each pane when the page last lit from it

const pairsIn = (pane) => panes[pane].state.field(pairsField);

// Lights lines first..last of a pane (0: none), names them in its
// container's data-highlight (#source, #output), and repaints the pane.
function light(pane, first, last) {
  if (first <= 0) first = last = 0;
  const view = panes[pane];
  const named = first > 0 ? first + '-' + last : '';
  const container = view.dom.parentNode;
  if (container.dataset.highlight !== named) container.dataset.highlight = named;
  const [litFirst, litLast] = view.state.field(litField);
  if (litFirst !== first || litLast !== last) view.dispatch({ effects: lightLines.of([first, last]) });
}

// Whether lines first..last of a pane stand wholly in its scrolled view.
function inView(pane, first, last) {
  const view = panes[pane];
  const doc = view.state.doc;
  if (first < 1 || first > doc.lines) return true;
  const top = view.lineBlockAt(doc.line(first).from).top;
  const bottom = view.lineBlockAt(doc.line(Math.min(last, doc.lines)).from).bottom;
  const box = view.scrollDOM.getBoundingClientRect();
  const offset = view.documentTop - box.top; // where the document's top stands in the scroller's box
  return offset + top >= 0 && offset + bottom <= view.scrollDOM.clientHeight;
}

// Scrolls a pane so that its line first stands a third down.
function showLines(pane, first) {
  const view = panes[pane];
  const doc = view.state.doc;
  if (first < 1 || first > doc.lines) return;
  view.dispatch({
    effects: EditorView.scrollIntoView(doc.line(first).from, { y: 'start', yMargin: view.scrollDOM.clientHeight / 3 }),
  });
}

// A source line and all its output lines; scroll: bring the output lines
// into view. Whether they are in view is asked first, while the layout is
// still the one painted, so that asking costs no layout of its own.
function pointAtSource(sourceLine, scroll) {
  const [first, count] = outputLinesOf(pairsIn('source'), sourceLine);
  const move = scroll && count > 0 && !inView('output', first, first + count - 1);
  light('source', sourceLine, sourceLine);
  light('output', count > 0 ? first : 0, first + count - 1);
  if (move) showLines('output', first);
}

// An output line and its source line; scroll: bring the source line into view.
function pointAtOutput(outputLine, scroll) {
  const from = sourceLineOf(pairsIn('output'), outputLine);
  const move = scroll && from > 0 && !inView('source', from, from);
  light('source', from, from);
  light('output', outputLine, outputLine);
  if (move) showLines('source', from);
}

// The line of the caret (the head of the main selection) in a pane that has
// the focus; 0 when it has not.
export function caretLine(pane) {
  const view = panes[pane];
  if (!view.hasFocus) return 0;
  return view.state.doc.lineAt(view.state.selection.main.head).number;
}

// What is lit when nothing new was pointed at: the line under the pointer,
// else the caret's line in the pane with the focus, else nothing. scroll:
// bring the partner lines into view.
export function relight(scroll) {
  if (hovered && hovered.pane === 'source') pointAtSource(hovered.line, scroll);
  else if (hovered) pointAtOutput(hovered.line, scroll);
  else if (caretLine('source') > 0) pointAtSource(caretLine('source'), scroll);
  else if (caretLine('output') > 0) pointAtOutput(caretLine('output'), scroll);
  else {
    light('source', 0, 0);
    light('output', 0, 0);
  }
}

// The line under the pointer (a mouse event, or where it was last), from
// the editor's height map; 0 above the first line or below the last.
function lineAtPointer(view, event) {
  const y = event.clientY - view.documentTop;
  if (y < 0) return 0;
  const block = view.lineBlockAtHeight(y);
  if (y > block.bottom) return 0;
  return view.state.doc.lineAt(block.from).number;
}

// The pointer over a pane's line (0: over none of it).
function hover(pane, paneLine) {
  const now = paneLine > 0 ? { pane, line: paneLine } : null;
  if ((now && hovered && now.pane === hovered.pane && now.line === hovered.line) || (!now && !hovered)) return;
  hovered = now;
  relight(now !== null);
}

// Selects a whole source line, in view; focus: with the focus in the source.
export function selectSourceLine(sourceLine, focus = true) {
  const view = panes.source;
  const doc = view.state.doc;
  const target = doc.line(Math.max(1, Math.min(sourceLine, doc.lines)));
  if (focus) view.focus();
  view.dispatch({
    selection: { anchor: target.from, head: target.to },
    effects: EditorView.scrollIntoView(target.from, { y: 'start', yMargin: view.scrollDOM.clientHeight / 3 }),
  });
}

// The caret at the start of a line of a pane, in view, with the focus there.
export function putCaretOn(pane, paneLine) {
  const view = panes[pane];
  const target = view.state.doc.line(Math.max(1, Math.min(paneLine, view.state.doc.lines)));
  const move = !inView(pane, target.number, target.number);
  view.focus();
  view.dispatch({ selection: { anchor: target.from } });
  if (move) showLines(pane, target.number);
}

// Enter in the output: the source line of the caret's line.
export const outputKeys = [{
  key: 'Enter',
  run: () => {
    const from = sourceLineOf(pairsIn('output'), caretLine('output'));
    if (from > 0) selectSourceLine(from);
    return from > 0;
  },
}];

// The caret followed in a pane ('source' or 'output'): only a move to
// another line, or a change of focus, lights anew (and scrolls the other
// pane to it).
export function followCaret(pane) {
  return EditorView.updateListener.of((update) => {
    if (!panes[pane] || !(update.selectionSet || update.focusChanged)) return;
    const line = caretLine(pane);
    if (line === caretLines[pane] && !update.focusChanged) return;
    caretLines[pane] = line;
    if (!hovered) relight(update.selectionSet);
  });
}

// Where the pointer stands over a pane, so that the line under it is asked
// again when the pane scrolls under it (the wheel) or the window changes its
// size, with no move of the pointer.
function trackPointer() {
  let pointer = null; // { pane, clientX, clientY }
  for (const [pane, view] of Object.entries(panes)) {
    view.dom.addEventListener('mousemove', (event) => {
      pointer = { pane, clientX: event.clientX, clientY: event.clientY };
      hover(pane, lineAtPointer(view, event));
    });
    view.dom.addEventListener('mouseleave', () => {
      pointer = null;
      hover(pane, 0);
    });
    view.scrollDOM.addEventListener('scroll', () => {
      if (pointer && pointer.pane === pane) hover(pane, lineAtPointer(view, pointer));
    }, { passive: true });
  }
  window.addEventListener('resize', () => requestAnimationFrame(() => {
    if (!pointer) return;
    const view = panes[pointer.pane];
    const under = document.elementFromPoint(pointer.clientX, pointer.clientY);
    if (under && view.dom.contains(under)) hover(pointer.pane, lineAtPointer(view, pointer));
    else {
      pointer = null;
      hover('source', 0);
    }
  }));
}

// Joins the two views to the pointing: the pointer over either, and a click
// on an output line (not the end of a drag that selects text) selects its
// source line, the focus staying in the output.
export function attachPointing(sourceView, outputView) {
  panes.source = sourceView;
  panes.output = outputView;
  trackPointer();
  outputView.contentDOM.addEventListener('click', (event) => {
    if (!outputView.state.selection.main.empty || event.button !== 0) return;
    const from = sourceLineOf(pairsIn('output'), lineAtPointer(outputView, event));
    if (from > 0) selectSourceLine(from, false);
  });
}
