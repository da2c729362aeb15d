// The pairing of the two panes' lines: which output lines each source line
// gave, as the translator told it while writing them (nothing of the
// translation is worked out again here). Each source line and its output
// lines share a tint; pointing at a line, or putting the caret on it, lights
// it and its partner lines and brings them into view; the gutters mark the
// lines with a fault or a warning; F8 and Shift+F8 go from one such line to
// the next; in the output Enter (or a click) selects the source line. All of
// it is drawn with the editor's own means, for the lines in view only: line
// decorations for the tints and lit lines, gutter markers for the marks, and
// the bands behind the numbers for the lines around the view, made anew
// when the view leaves them; its height map for pointing, its scrolling.
// The numbers are held in typed arrays, whatever the size of the source.
import { StateEffect, StateField, RangeSet, RangeSetBuilder } from '@codemirror/state';
import { Decoration, EditorView, GutterMarker, ViewPlugin, gutter, gutterLineClass } from '@codemirror/view';
import { firstRowAt } from './faults.js';

const TINTS = 4; // tints in turn: --tint-0 .. --tint-3 in page.css

let map = new Int32Array(0);        // two numbers a source line: first output line, output lines
let sourceOf = new Int32Array(2);   // the source line of each output line (from 1); 0: the header
let rows = [];                      // the faults and warnings of the last run, in order of their lines (faults.js)
let problemLines = new Int32Array(0); // the source lines with a fault or a warning, in order
let lineKinds = new Uint8Array(0);  // for each source line: 0, WARNING or FAULT, the worst of its rows
const WARNING = 1;
const FAULT = 2;
let describe = () => '';            // a row's words, as the marks' titles give them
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

const setMarks = StateEffect.define(); // new marks: the bands of the pane's lines [first, last] as value
const AROUND = 300; // lines each side of the viewport whose bands are drawn

const bandsField = StateField.define({
  create: () => ({ bands: RangeSet.empty, first: 0, last: -1 }),
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setMarks)) return effect.value;
    return tr.docChanged ? { ...value, bands: value.bands.map(tr.changes) } : value;
  },
});

// The source line a pane's line n belongs to (0: none).
const ownerOf = (pane, n) => (pane === 'source' ? n : n < sourceOf.length ? sourceOf[n] : 0);

// The first and the last line of a pane's viewport.
function viewportLines(view) {
  const doc = view.state.doc;
  return [doc.lineAt(view.viewport.from).number, doc.lineAt(view.viewport.to).number];
}

// The marks of the lines in a pane's viewport: a mark for each row of
// their source lines.
function marksInView(pane, view) {
  const builder = new RangeSetBuilder();
  const doc = view.state.doc;
  const [top, bottom] = viewportLines(view);
  for (let n = top; n <= bottom; ++n) {
    const owner = ownerOf(pane, n);
    if (owner <= 0 || owner >= lineKinds.length || lineKinds[owner] === 0) continue;
    const at = doc.line(n).from;
    for (let i = firstRowAt(rows, owner); i < rows.length && rows[i].line === owner; ++i) {
      builder.add(at, at, new FaultMark(rows[i].code !== undefined ? 'fault' : 'warning', describe(rows[i])));
    }
  }
  return builder.finish();
}

// The bands of the lines around a pane's viewport: a fault's band behind
// the numbers of a line with a fault, else a warning's.
function bandsAround(pane, view) {
  const builder = new RangeSetBuilder();
  const doc = view.state.doc;
  const [top, bottom] = viewportLines(view);
  const first = Math.max(1, top - AROUND);
  const last = Math.min(doc.lines, bottom + AROUND);
  for (let n = first; n <= last; ++n) {
    const owner = ownerOf(pane, n);
    const kind = owner > 0 && owner < lineKinds.length ? lineKinds[owner] : 0;
    if (kind > 0) builder.add(doc.line(n).from, doc.line(n).from, kind === FAULT ? bands.fault : bands.warning);
  }
  return { bands: builder.finish(), first, last };
}

function marksGutter(pane) {
  const marks = ViewPlugin.fromClass(class {
    constructor(view) {
      this.view = view;
      this.marks = marksInView(pane, view);
      this.queued = false;
    }
    update(update) {
      if (update.transactions.some((tr) => tr.effects.some((effect) => effect.is(setMarks)))) {
        this.marks = marksInView(pane, update.view);
      } else if (update.docChanged) {
        this.marks = this.marks.map(update.changes);
      } else if (update.viewportChanged) {
        this.marks = marksInView(pane, update.view);
        // Bands anew once the viewport leaves the lines they cover, after this update.
        const { first, last } = update.state.field(bandsField);
        const [top, bottom] = viewportLines(update.view);
        if ((top < first || bottom > last) && !this.queued && rows.length > 0) {
          this.queued = true;
          Promise.resolve().then(() => {
            this.queued = false;
            this.view.dispatch({ effects: setMarks.of(bandsAround(pane, this.view)) });
          });
        }
      }
    }
  });
  return [
    marks,
    bandsField,
    gutter({ class: 'cm-marks', markers: (view) => (view.plugin(marks) ? view.plugin(marks).marks : RangeSet.empty) }),
    gutterLineClass.from(bandsField, (value) => value.bands),
  ];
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

// Selects a whole source line, in view; focus: with the focus in the source.
export function selectSourceLine(n, focus = true) {
  const view = views.source;
  const doc = view.state.doc;
  const target = doc.line(Math.max(1, Math.min(n, doc.lines)));
  if (focus) view.focus();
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

// F8 and Shift+F8: the next or the previous line with a fault or a warning
// after the current one, round at the ends; in the output its first output
// line.
function goToFault(backwards) {
  const n = problemLines.length;
  if (n === 0) return;
  const inOutput = views.output.hasFocus;
  const from = inOutput ? sourceOf[caretLine('output')] || 0 : caretLine('source');
  // The first line after from, by halving.
  let low = 0;
  let high = n;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (problemLines[middle] <= from) low = middle + 1;
    else high = middle;
  }
  let target;
  if (backwards) {
    let before = low - 1;
    if (before >= 0 && problemLines[before] === from) --before;
    target = problemLines[before >= 0 ? before : n - 1];
  } else {
    target = problemLines[low < n ? low : 0];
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
    marksGutter(pane),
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
  // Where the pointer stands over a pane, so that the line under it is
  // asked again when the pane scrolls under it (the wheel) or the window
  // changes its size, with no move of the pointer.
  let pointer = null; // { pane, clientX, clientY }
  for (const [pane, view] of Object.entries(views)) {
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
    const view = views[pointer.pane];
    const under = document.elementFromPoint(pointer.clientX, pointer.clientY);
    if (under && view.dom.contains(under)) hover(pointer.pane, lineAtPointer(view, pointer));
    else {
      pointer = null;
      hover('source', 0);
    }
  }));
  // A click on an output line (not the end of a drag that selects text)
  // selects its source line; the focus stays in the output.
  outputView.contentDOM.addEventListener('click', (event) => {
    if (!outputView.state.selection.main.empty || event.button !== 0) return;
    const n = lineAtPointer(outputView, event);
    const from = n > 0 && n < sourceOf.length ? sourceOf[n] : 0;
    if (from > 0) selectSourceLine(from, false);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F8' || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    goToFault(event.shiftKey);
  });
}

// After a translation: the new map, the source line of each output line
// (0 for the header), the rows of its faults ({ line, code }) and
// warnings ({ line, kind, text }) in order (faults.js) and how one of
// either is described.
export function show(newMap, newSourceOf, newRows, describeRow) {
  map = newMap;
  sourceOf = newSourceOf;
  rows = newRows;
  lineKinds = new Uint8Array(Math.max(sourceLineCount(), rows.length ? rows[rows.length - 1].line : 0) + 2);
  const lines = [];
  for (const row of rows) {
    if (lines[lines.length - 1] !== row.line) lines.push(row.line);
    lineKinds[row.line] = Math.max(lineKinds[row.line], row.code !== undefined ? FAULT : WARNING);
  }
  problemLines = Int32Array.from(lines);
  describe = describeRow;
  for (const pane of ['source', 'output']) views[pane].dispatch({ effects: setMarks.of(bandsAround(pane, views[pane])) });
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
