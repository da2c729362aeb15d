// The pairing of the two panes' lines: which output lines each source line
// gave, as the translator told it while writing them (nothing of the
// translation is worked out again here). Each source line and its output
// lines share a tint; pointing at a line, or putting the caret on it, lights
// it and its partner lines and brings them into view; the gutters mark the
// faulty lines; F8 and Shift+F8 go from fault to fault; in the output Enter
// (or a click) selects the source line. All of it is drawn with the editor's
// own means: line decorations for the tints and lit lines, gutter markers for
// the marks, its height map for pointing, its scrolling.
import { StateEffect, StateField, RangeSet, RangeSetBuilder } from '@codemirror/state';
import { Decoration, EditorView, GutterMarker, ViewPlugin, gutter, gutterLineClass } from '@codemirror/view';

const TINTS = 4; // tints in turn: --tint-0 .. --tint-3 in page.css

let map = new Int32Array(0);        // two numbers a source line: first output line, output lines
let sourceOf = new Int32Array(2);   // the source line of each output line (from 1); 0: the header
let faultLines = [];                // the source lines with a fault, in order
let hovered = null;                 // { pane: 'source' or 'output', line } under the pointer; null: none
const lit = { source: [0, 0], output: [0, 0] }; // the lines lit in each pane, first and last; 0: none
const views = {};                   // source and output: the two EditorViews
const caretLines = { source: 0, output: 0 }; // the caret's line in each pane when last lit
const containers = {};              // #source and #output, which name the lit lines in data-highlight

const sourceLineCount = () => map.length >> 1;

// The output lines of a source line: [first, count]; [0, 0] for a line the
// translator has not read (after the last line end, or after a Ctrl-Z).
function outputLinesOf(line) {
  if (line < 1 || line > sourceLineCount()) return [0, 0];
  return [map[2 * line - 2], map[2 * line - 1]];
}

// --- Tints and lit lines: line decorations of the lines in view ----------

const repaint = StateEffect.define(); // the tints or the lit lines changed
const decorations = {};
const line = (name) => (decorations[name] ||= Decoration.line({ class: name }));

// The class of a pane's line n: its tint and whether it is lit.
function lineClass(pane, n) {
  let owner = n;
  if (pane === 'output') owner = n < sourceOf.length ? sourceOf[n] : 0;
  else if (n > sourceLineCount()) owner = 0;
  let name = owner > 0 ? 'cm-tint-' + (owner - 1) % TINTS : '';
  if (n >= lit[pane][0] && n <= lit[pane][1] && lit[pane][0] > 0) name += ' cm-lit';
  return name;
}

function tintLayer(pane) {
  const build = (view) => {
    const builder = new RangeSetBuilder();
    const doc = view.state.doc;
    let after = 0; // the last line decorated, so that ranges next to each other decorate a line once
    for (const { from, to } of view.visibleRanges) {
      for (let n = Math.max(doc.lineAt(from).number, after + 1), last = doc.lineAt(to).number; n <= last; ++n) {
        const name = lineClass(pane, n);
        if (name) builder.add(doc.line(n).from, doc.line(n).from, line(name));
        after = n;
      }
    }
    return builder.finish();
  };
  return ViewPlugin.fromClass(class {
    constructor(view) { this.decorations = build(view); }
    update(update) {
      if (update.docChanged || update.viewportChanged ||
          update.transactions.some((tr) => tr.effects.some((effect) => effect.is(repaint)))) {
        this.decorations = build(update.view);
      }
    }
  }, { decorations: (plugin) => plugin.decorations });
}

// --- Fault marks in the gutters ------------------------------------------

// A mark beside a faulty line (or one cut for its length), its meaning as title.
class FaultMark extends GutterMarker {
  constructor(kind, title) {
    super();
    this.kind = kind;
    this.title = title;
  }
  eq(other) { return other.kind === this.kind && other.title === this.title; }
  toDOM() {
    const mark = document.createElement('span');
    mark.className = 'mark ' + this.kind;
    mark.title = this.title;
    return mark;
  }
}

// The band behind a marked line's number.
class Band extends GutterMarker {
  constructor(kind) {
    super();
    this.elementClass = 'cm-band-' + kind;
  }
  eq(other) { return other.elementClass === this.elementClass; }
}
const bands = { fault: new Band('fault'), warning: new Band('warning') };

const setMarks = StateEffect.define();
const marksField = StateField.define({
  create: () => ({ marks: RangeSet.empty, bands: RangeSet.empty }),
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setMarks)) return effect.value;
    if (!tr.docChanged) return value;
    return { marks: value.marks.map(tr.changes), bands: value.bands.map(tr.changes) };
  },
});

const marksGutter = [
  marksField,
  gutter({ class: 'cm-marks', markers: (view) => view.state.field(marksField).marks }),
  gutterLineClass.from(marksField, (value) => value.bands),
];

// Marks for the given lines of a view: [line, kind, title] each.
function markLines(view, rows) {
  const doc = view.state.doc;
  const marks = [];
  const bandRanges = [];
  for (const [n, kind, title] of rows) {
    if (n < 1 || n > doc.lines) continue;
    const at = doc.line(n).from;
    marks.push(new FaultMark(kind, title).range(at));
    bandRanges.push(bands[kind].range(at));
  }
  view.dispatch({ effects: setMarks.of({ marks: RangeSet.of(marks, true), bands: RangeSet.of(bandRanges, true) }) });
}

// --- Lighting ------------------------------------------------------------

// Lights lines first..last of a pane (0: none), names them in its
// data-highlight, and repaints the pane.
function light(pane, first, last) {
  if (first <= 0) first = last = 0;
  if (lit[pane][0] === first && lit[pane][1] === last) return;
  lit[pane] = [first, last];
  const named = first > 0 ? first + '-' + last : '';
  if (containers[pane].dataset.highlight !== named) containers[pane].dataset.highlight = named;
  views[pane].dispatch({ effects: repaint.of(null) });
}

// A source line and all its output lines; scroll: bring the output lines
// into view. Whether they are in view is asked first, while the layout is
// still the one painted, so that asking costs no layout of its own.
function pointAtSource(n, scroll) {
  const [first, count] = outputLinesOf(n);
  const move = scroll && count > 0 && !inView('output', first, first + count - 1);
  light('source', n, n);
  light('output', count > 0 ? first : 0, first + count - 1);
  if (move) showLines('output', first);
}

// An output line and its source line; scroll: bring the source line into view.
function pointAtOutput(n, scroll) {
  const from = n < sourceOf.length ? sourceOf[n] : 0;
  const move = scroll && from > 0 && !inView('source', from, from);
  light('source', from, from);
  light('output', n, n);
  if (move) showLines('source', from);
}

// The line of the caret (the head of the main selection) in a pane that has
// the focus; 0 when it has not.
function caretLine(pane) {
  const view = views[pane];
  if (!view.hasFocus) return 0;
  return view.state.doc.lineAt(view.state.selection.main.head).number;
}

// What is lit when nothing new was pointed at: the line under the pointer,
// else the caret's line in the pane with the focus, else nothing.
function relight(scroll) {
  if (hovered && hovered.pane === 'source') pointAtSource(hovered.line, scroll);
  else if (hovered) pointAtOutput(hovered.line, scroll);
  else if (caretLine('source') > 0) pointAtSource(caretLine('source'), scroll);
  else if (caretLine('output') > 0) pointAtOutput(caretLine('output'), scroll);
  else {
    light('source', 0, 0);
    light('output', 0, 0);
  }
}

// --- Scrolling -----------------------------------------------------------

// Whether lines first..last of a pane stand wholly in its scrolled view.
function inView(pane, first, last) {
  const view = views[pane];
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
  const view = views[pane];
  const doc = view.state.doc;
  if (first < 1 || first > doc.lines) return;
  view.dispatch({
    effects: EditorView.scrollIntoView(doc.line(first).from, { y: 'start', yMargin: view.scrollDOM.clientHeight / 3 }),
  });
}

// --- Pointing ------------------------------------------------------------

// The line under the pointer, from the editor's height map; 0 above the
// first line or below the last.
function lineAtPointer(view, event) {
  const y = event.clientY - view.documentTop;
  if (y < 0) return 0;
  const block = view.lineBlockAtHeight(y);
  if (y > block.bottom) return 0;
  return view.state.doc.lineAt(block.from).number;
}

function hover(pane, n) {
  const now = n > 0 ? { pane, line: n } : null;
  if ((now && hovered && now.pane === hovered.pane && now.line === hovered.line) || (!now && !hovered)) return;
  hovered = now;
  relight(now !== null);
}

// Selects a whole source line, in view, with the focus in the source.
export function selectSourceLine(n) {
  const view = views.source;
  const doc = view.state.doc;
  const target = doc.line(Math.max(1, Math.min(n, doc.lines)));
  view.focus();
  view.dispatch({
    selection: { anchor: target.from, head: target.to },
    effects: EditorView.scrollIntoView(target.from, { y: 'start', yMargin: view.scrollDOM.clientHeight / 3 }),
  });
}

// The caret at the start of a line of a pane, in view, with the focus there.
function putCaretOn(pane, n) {
  const view = views[pane];
  const target = view.state.doc.line(Math.max(1, Math.min(n, view.state.doc.lines)));
  const move = !inView(pane, target.number, target.number);
  view.focus();
  view.dispatch({ selection: { anchor: target.from } });
  if (move) showLines(pane, target.number);
}

// F8 and Shift+F8: the next or the previous faulty line after the current
// one, round at the ends; in the output its first output line.
function goToFault(backwards) {
  if (faultLines.length === 0) return;
  const inOutput = views.output.hasFocus;
  const from = inOutput ? sourceOf[caretLine('output')] || 0 : caretLine('source');
  let target;
  if (backwards) {
    target = faultLines[faultLines.length - 1];
    for (let i = faultLines.length - 1; i >= 0; --i) if (faultLines[i] < from) { target = faultLines[i]; break; }
  } else {
    target = faultLines[0];
    for (const n of faultLines) if (n > from) { target = n; break; }
  }
  if (inOutput) putCaretOn('output', outputLinesOf(target)[0]);
  else putCaretOn('source', target);
}

// Enter in the output: the source line of the caret's line.
export const outputKeys = [{
  key: 'Enter',
  run: () => {
    const from = sourceOf[caretLine('output')] || 0;
    if (from > 0) selectSourceLine(from);
    return from > 0;
  },
}];

// What each pane carries for the pairing: the tints and lit lines, the
// marks' gutter, and the caret followed.
export function paneExtensions(pane) {
  return [
    tintLayer(pane),
    marksGutter,
    // The caret followed: only a move to another line, or a change of focus,
    // lights anew (and scrolls the other pane to it).
    EditorView.updateListener.of((update) => {
      if (!views[pane] || !(update.selectionSet || update.focusChanged)) return;
      const line = caretLine(pane);
      if (line === caretLines[pane] && !update.focusChanged) return;
      caretLines[pane] = line;
      if (!hovered) relight(update.selectionSet);
    }),
  ];
}

// Joins the two views to the pairing, with their containers (#source, #output).
export function attach(sourceView, outputView) {
  views.source = sourceView;
  views.output = outputView;
  containers.source = sourceView.dom.parentNode;
  containers.output = outputView.dom.parentNode;
  sourceView.dom.addEventListener('mousemove', (event) => hover('source', lineAtPointer(sourceView, event)));
  sourceView.dom.addEventListener('mouseleave', () => hover('source', 0));
  outputView.dom.addEventListener('mousemove', (event) => hover('output', lineAtPointer(outputView, event)));
  outputView.dom.addEventListener('mouseleave', () => hover('output', 0));
  // A click on an output line (not the end of a drag that selects text)
  // selects its source line.
  outputView.contentDOM.addEventListener('click', (event) => {
    if (!outputView.state.selection.main.empty || event.button !== 0) return;
    const n = lineAtPointer(outputView, event);
    const from = n > 0 && n < sourceOf.length ? sourceOf[n] : 0;
    if (from > 0) selectSourceLine(from);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F8' || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    goToFault(event.shiftKey);
  });
}

// After a translation: the new map, the output's line count, the faults
// ({ line, column, code }), the warnings ({ line, kind, text }) and how one
// of either is described.
export function show(newMap, outputCount, faults, warnings, describeFault) {
  map = newMap;
  sourceOf = new Int32Array(outputCount + 2);
  for (let i = 0, n = sourceLineCount(); i < n; ++i) sourceOf.fill(i + 1, map[2 * i], map[2 * i] + map[2 * i + 1]);
  faultLines = [];
  for (const fault of faults) faultLines.push(fault.line);
  const sourceRows = [];
  const outputRows = [];
  const both = (n, kind, title) => {
    sourceRows.push([n, kind, title]);
    const [first, count] = outputLinesOf(n);
    for (let k = first; k < first + count; ++k) outputRows.push([k, kind, title]);
  };
  for (const fault of faults) both(fault.line, 'fault', describeFault(fault));
  for (const warning of warnings) both(warning.line, 'warning', describeFault(warning));
  markLines(views.source, sourceRows);
  markLines(views.output, outputRows);
  lit.source = [-1, -1]; // repaint both, whatever is lit
  lit.output = [-1, -1];
  relight(false);
}

// For scripts and tests: the pairs of the last translation, one a source
// line: [first output line, output lines], the header line being line 1.
export function lineMap() {
  const pairs = new Array(sourceLineCount());
  for (let i = 0; i < pairs.length; ++i) pairs[i] = [map[2 * i], map[2 * i + 1]];
  return pairs;
}
