// A comparison of the output with a reference: a CALM file opened with
// Compare with... (an earlier hand conversion, an output kept from before).
// The output pane marks its lines that differ (an edge and a gutter mark)
// and shows the reference's lines above them, struck through; the pane's
// head counts the lines that differ; F7 and Shift+F7 (or Next and
// Previous) go to the next and the previous difference; End comparison
// ends it. The comparison follows the output as the source changes. Lines
// are compared without their line ends: the reference may end its lines
// with CR LF, LF or CR, and its last line may have one or not.
//
// The count is the least number of lines changed, added or removed that
// turn the output into the reference, and the marks show the alignment
// that gives it: one computation (linediff.js) gives both. A small
// comparison is made at once, as the output changes; any other on the
// comparison's own thread (comparer.js), which drops it when a newer
// output or reference comes. Until its answer, the marks of the last one
// stay, moved with the text, and the count is out of date: marked so after
// a moment, and after a second the progress is shown.
//
// However many stretches differ, the page's thread does work only for
// those in view: the alignment is kept as linediff.js gives it, with the
// output it was found for and the changes made to the output since, and
// the marks are made for the lines in view (the reference's lines, for a
// window of lines around them).
import { StateField, StateEffect, EditorSelection, RangeSet } from '@codemirror/state';
import { EditorView, Decoration, WidgetType, ViewPlugin, gutter, GutterMarker } from '@codemirror/view';
import { showWords } from './names.js';
import { $ } from './dom.js';
import { formatCount } from './numbers.js';
import { pageKeys } from './keymap.js';
import { lineNumbering, lineEdits, finish, workExpected, linesOfBytes } from './linediff.js';


// A comparison this small (linediff.js's work) is made at once, in a
// millisecond or two: the count is never out of date.
const AT_ONCE_MOST = 200000;
// A stretch of more of the reference's lines than this shows this many, and
// a line that says how many more there are: a large stretch does not fill
// the page with lines.
const SHOWN_MOST = 200;
// A stretch of as many lines on both sides, this few and none longer than
// PAIR_LENGTH, marks in each pair of lines the characters between their
// common start and their common end.
const PAIRS_MARKED = 16;
const PAIR_LENGTH = 2000;
// After this long out of date, the count says so; after PROGRESS_AFTER_MS, how far the comparison is.
const STALE_AFTER_MS = 250;
const PROGRESS_AFTER_MS = 1000;
// The reference's lines are shown for the lines in view and this many
// lines around them; the window moves once the view comes within
// WINDOW_EDGE lines of its edge.
const WINDOW_LINES = 400;
const WINDOW_EDGE = 100;
// About the height of a line, for the reference's lines not yet drawn.
const LINE_HEIGHT_GUESS = 18;

// Where a pair of lines differs: [start, end) in each, between their common start and common end.
function pairDiffers(a, b) {
  let start = 0;
  while (start < a.length && start < b.length && a.charCodeAt(start) === b.charCodeAt(start)) ++start;
  let endA = a.length, endB = b.length;
  while (endA > start && endB > start && a.charCodeAt(endA - 1) === b.charCodeAt(endB - 1)) { --endA; --endB; }
  return { a: [start, endA], b: [start, endB] };
}

// The reference's lines [fromA, toA) of a stretch, above the output's (below
// the last line, for lines the reference has after the output's end);
// marks: for each line, the characters that differ from its pair's, or null.
class ReferenceLines extends WidgetType {
  constructor(reference, fromA, toA, marks) {
    super();
    this.reference = reference;
    this.fromA = fromA;
    this.toA = toA;
    this.marks = marks;
  }

  eq(other) {
    return other.reference === this.reference && other.fromA === this.fromA && other.toA === this.toA
      && JSON.stringify(other.marks) === JSON.stringify(this.marks);
  }

  get estimatedHeight() { return Math.min(this.toA - this.fromA, SHOWN_MOST + 1) * LINE_HEIGHT_GUESS; }

  toDOM() {
    const chunk = document.createElement('div');
    chunk.className = 'cm-deletedChunk';
    const shown = this.toA - this.fromA > SHOWN_MOST + 1 ? SHOWN_MOST : this.toA - this.fromA;
    for (let i = 0; i < shown; ++i) {
      const text = this.reference.text(this.fromA + i);
      const line = chunk.appendChild(document.createElement('div'));
      line.className = 'cm-deletedLine';
      const del = line.appendChild(document.createElement('del'));
      const mark = this.marks && this.marks[i];
      if (mark && mark[1] > mark[0]) {
        del.append(text.slice(0, mark[0]));
        const span = del.appendChild(document.createElement('span'));
        span.className = 'cm-deletedText';
        span.textContent = text.slice(mark[0], mark[1]);
        del.append(text.slice(mark[1]));
      } else if (text.length > 0) {
        del.textContent = text;
      } else {
        del.appendChild(document.createElement('br'));
      }
    }
    if (shown < this.toA - this.fromA) {
      const more = chunk.appendChild(document.createElement('div'));
      more.className = 'cm-deletedLine';
      more.textContent = `\u2026 and ${formatCount(this.toA - this.fromA - shown)} more lines of the reference, not shown`;
    }
    return chunk;
  }
}

// The comparison of the output pane: null for none, or
// { name, bytes, reference (its lines: linediff.js's linesOfBytes), numbered (for a comparison made at
// once: its numbering and the reference's numbers), at (the output the
// alignment was found for, or null before the first), stretches (the
// alignment: linediff.js's, the reference on side a), moved and back (the
// changes made to the output since, and back; null for none), count (of
// the output as it stands; null while out of date), shownCount (the count
// the marks were found with), since (when it went out of date), progress
// ({ done, of } or null), window ({ from, to }: where the reference's lines
// are shown) and widgets (those lines) }.
const started = StateEffect.define();   // { name, bytes }, or null to end the comparison
const counted = StateEffect.define();   // { count, stretches } for the output as it stands
const progressed = StateEffect.define(); // { done, of }
const windowed = StateEffect.define();  // { from, to }: the window of the reference's lines shown

// A position in the output the alignment was found for, now; and back.
const now = (compared, pos, assoc = -1) => (compared.moved === null ? pos : compared.moved.mapPos(pos, assoc));
const then = (compared, pos) => (compared.back === null ? pos : compared.back.mapPos(pos));

// Stretch s in the output as it stands: { fromA, toA, fromB, toB, from, to,
// after }: its lines in both, and its range in the output (after: the
// reference's lines come after the output's last line).
function stretchAt(compared, s) {
  const { at, stretches } = compared;
  const [fromA, toA, fromB, toB] = stretches.subarray(4 * s, 4 * s + 4);
  const after = fromB >= at.lines;
  const from = after ? at.length : at.line(fromB + 1).from;
  const to = toB > fromB ? at.line(toB).to : from;
  return { fromA, toA, fromB, toB, after, from: now(compared, from, after ? 1 : -1), to: now(compared, to, 1) };
}

// The first stretch that ends at or after line `line` (0-based) of the output it was found for.
function firstFrom(compared, line) {
  const { stretches } = compared;
  let low = 0, high = stretches.length / 4;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (Math.max(stretches[4 * mid + 3], stretches[4 * mid + 2] + 1) <= line) low = mid + 1;
    else high = mid;
  }
  return low;
}

// Calls f(stretch) for each stretch that meets [from, to] of the output as it stands.
function eachStretch(compared, from, to, f) {
  if (compared.at === null) return;
  const { at } = compared;
  const lineThen = (pos) => at.lineAt(Math.min(at.length, then(compared, pos))).number - 1;
  const last = lineThen(to);
  for (let s = firstFrom(compared, lineThen(from)); s < compared.stretches.length / 4; ++s) {
    if (compared.stretches[4 * s + 2] > last + 1) break;
    const stretch = stretchAt(compared, s);
    if (stretch.to >= from && stretch.from <= to) f(stretch);
  }
}

// Whether a stretch's lines pair up, a line of the output with one of the reference, for marking characters.
const pairsUp = (compared, stretch) => compared.moved === null && stretch.toB - stretch.fromB === stretch.toA - stretch.fromA
  && stretch.toA > stretch.fromA && stretch.toA - stretch.fromA <= PAIRS_MARKED;

// The reference's lines shown for the stretches in the window.
function widgetsOf(compared, doc) {
  const widgets = [];
  eachStretch(compared, compared.window.from, compared.window.to, (stretch) => {
    if (stretch.toA === stretch.fromA) return;
    let marks = null;
    if (pairsUp(compared, stretch)) {
      marks = [];
      for (let i = 0; i < stretch.toA - stretch.fromA; ++i) {
        const [a, b] = [compared.reference.text(stretch.fromA + i), doc.line(stretch.fromB + 1 + i).text];
        marks.push(a.length <= PAIR_LENGTH && b.length <= PAIR_LENGTH ? pairDiffers(a, b).a : null);
      }
    }
    const widget = new ReferenceLines(compared.reference, stretch.fromA, stretch.toA, marks);
    widgets.push(Decoration.widget({ block: true, side: stretch.after ? 1 : -1, widget }).range(stretch.from));
  });
  return Decoration.set(widgets, true);
}

// The comparison with an alignment of the output as it stands.
function aligned(compared, doc, { count, stretches }) {
  const done = { ...compared, at: doc, stretches, moved: null, back: null, count, shownCount: count, since: 0, progress: null };
  return { ...done, widgets: widgetsOf(done, doc) };
}

// The window [from, to] moved with a change, no longer than it can be (a
// change of the whole output makes it the whole output): the lines its
// first one begins.
function windowIn(doc, from, to) {
  const first = doc.lineAt(from).number;
  return { from, to: Math.min(to, doc.line(Math.min(doc.lines, first + 2 * WINDOW_LINES)).to) };
}

// The comparison after the output changed (changes; null for a comparison
// just begun): made at once when it is small, or else out of date, its
// marks moved with the text, for the comparison's thread to make.
function afterChange(compared, doc, changes) {
  const window = changes === null ? compared.window : windowIn(doc, changes.mapPos(compared.window.from, -1), changes.mapPos(compared.window.to, 1));
  if (workExpected(compared.reference.length, doc.lines) <= AT_ONCE_MOST) {
    let numbered = compared.numbered;
    if (numbered === null) {
      const numbering = lineNumbering();
      numbered = { numbering, reference: numbering.number(compared.reference.all()) };
    }
    const output = numbered.numbering.number(doc.toJSON());
    return aligned({ ...compared, numbered, window }, doc, finish(lineEdits(numbered.reference, output, numbered.numbering.distinctLines)));
  }
  const moved = changes === null || compared.at === null ? compared.moved
    : compared.moved === null ? changes.desc : compared.moved.composeDesc(changes.desc);
  return {
    // Out of date since now, unless it was already.
    ...compared, numbered: null, window, moved, back: moved === null ? null : moved.invertedDesc,
    count: null, progress: null, since: compared.count === null && compared.since !== 0 ? compared.since : Date.now(),
    widgets: changes === null ? Decoration.none : compared.widgets.map(changes),
  };
}

// A comparison begun, with the reference's bytes.
const begun = ({ name, bytes }, doc) => afterChange({
  name, bytes, reference: linesOfBytes(bytes), numbered: null, at: null, stretches: new Int32Array(0), moved: null, back: null,
  count: null, shownCount: null, since: 0, progress: null, window: { from: 0, to: doc.line(Math.min(doc.lines, WINDOW_LINES)).to },
  widgets: Decoration.none,
}, doc, null);

const comparisonField = StateField.define({
  create: () => null,
  update(compared, tr) {
    let fresh = false;
    for (const effect of tr.effects) {
      if (effect.is(started)) {
        fresh = true;
        compared = effect.value === null ? null : begun(effect.value, tr.state.doc);
      } else if (compared !== null && effect.is(counted)) {
        compared = aligned(compared, tr.state.doc, effect.value);
      } else if (compared !== null && effect.is(progressed)) {
        compared = { ...compared, progress: effect.value };
      } else if (compared !== null && effect.is(windowed)) {
        compared = { ...compared, window: effect.value };
        compared.widgets = widgetsOf(compared, tr.state.doc);
      }
    }
    if (compared !== null && tr.docChanged && !fresh) compared = afterChange(compared, tr.state.doc, tr.changes);
    return compared;
  },
  provide: (field) => EditorView.decorations.from(field, (compared) => (compared === null ? Decoration.none : compared.widgets)),
});

const changedLine = Decoration.line({ class: 'cm-changedLine' });
const changedText = Decoration.mark({ class: 'cm-changedText' });
const changedMarker = new class extends GutterMarker { elementClass = 'cm-changedLineGutter'; }();
const referenceMarker = new class extends GutterMarker { elementClass = 'cm-deletedLineGutter'; }();

// The output's lines that differ in view and in the window: { lines,
// gutter }, each line marked, in each pair the characters that differ, and
// a gutter mark beside each.
function changedLines(view) {
  const compared = view.state.field(comparisonField);
  if (compared === null) return { lines: Decoration.none, gutter: RangeSet.empty };
  const { doc } = view.state;
  const lines = [], gutterMarks = [];
  for (const range of view.visibleRanges) {
    // The lines in view and in the window: the editor may keep far more lines in view than the screen shows.
    const [from, to] = [Math.max(range.from, compared.window.from), Math.min(range.to, compared.window.to)];
    if (from > to) continue;
    eachStretch(compared, from, to, (stretch) => {
      if (stretch.toB === stretch.fromB) return;
      const pairs = pairsUp(compared, stretch), first = doc.lineAt(stretch.from).number;
      for (let n = doc.lineAt(Math.max(stretch.from, from)).number; n <= doc.lineAt(Math.min(stretch.to, to)).number; ++n) {
        const line = doc.line(n);
        lines.push(changedLine.range(line.from));
        gutterMarks.push(changedMarker.range(line.from));
        const a = pairs ? compared.reference.text(stretch.fromA + n - first) : null;
        if (a !== null && a.length <= PAIR_LENGTH && line.length <= PAIR_LENGTH) {
          const [start, end] = pairDiffers(a, line.text).b;
          if (end > start) lines.push(changedText.range(line.from + start, line.from + end));
        }
      }
    });
  }
  return { lines: Decoration.set(lines, true), gutter: RangeSet.of(gutterMarks, true) };
}

// Whether the alignment shown changed: the marks follow it, not the progress told nor the window of the reference's lines.
function alignmentChanged(update) {
  const [before, after] = [update.startState.field(comparisonField), update.state.field(comparisonField)];
  return before !== after && (before === null || after === null || before.stretches !== after.stretches || before.moved !== after.moved);
}

// The lines on the screen, as the pane's scroller shows them ({ from,
// to }: the first's start and the last's end); the editor's own viewport
// may hold far more.
function onScreen(view) {
  const box = view.scrollDOM.getBoundingClientRect();
  const height = (y) => Math.max(0, Math.min(view.contentHeight, y - view.documentTop));
  return { from: view.lineBlockAtHeight(height(box.top)).from, to: view.lineBlockAtHeight(height(box.bottom)).to };
}

// The window of the reference's lines for the lines on the screen: null
// while they stand WINDOW_EDGE lines inside the window, or else a window
// of WINDOW_LINES lines before and after them.
function windowFor(doc, window, { from, to }) {
  const [top, bottom] = [doc.lineAt(from).number, doc.lineAt(to).number];
  const lineNear = (n) => doc.line(Math.min(doc.lines, Math.max(1, n)));
  if (lineNear(top - WINDOW_EDGE).from >= window.from && lineNear(bottom + WINDOW_EDGE).to <= window.to) return null;
  return { from: lineNear(top - WINDOW_LINES).from, to: lineNear(bottom + WINDOW_LINES).to };
}

// The window moved to the lines on the screen, once they come near its edge.
function followScreen(view) {
  if (view.state.field(comparisonField) === null) return;
  view.requestMeasure({
    key: followScreen,
    read: (pane) => {
      const compared = pane.state.field(comparisonField);
      return compared === null ? null : { from: compared.window, to: windowFor(pane.state.doc, compared.window, onScreen(pane)) };
    },
    write: (move, pane) => {
      if (move === null || move.to === null) return;
      queueMicrotask(() => {
        const compared = pane.state.field(comparisonField);
        if (compared !== null && compared.window === move.from) pane.dispatch({ effects: windowed.of(move.to) });
      });
    },
  });
}

// The marks of the lines in view and in the window, and the window
// following the lines on the screen.
const lineMarks = ViewPlugin.fromClass(class {
  constructor(view) {
    this.marks = changedLines(view);
  }

  update(update) {
    const [before, compared] = [update.startState.field(comparisonField), update.state.field(comparisonField)];
    const moved = before !== null && compared !== null && before.window !== compared.window;
    if (update.docChanged || update.viewportChanged || alignmentChanged(update) || moved) this.marks = changedLines(update.view);
    if (update.docChanged || update.viewportChanged || update.geometryChanged || alignmentChanged(update)) followScreen(update.view);
  }
}, {
  decorations: (plugin) => plugin.marks.lines,
  eventHandlers: { scroll: (event, view) => followScreen(view) },
});

// A mark in the gutter beside each line that differs and beside the reference's lines.
const changeGutter = gutter({
  class: 'cm-changeGutter',
  markers: (view) => view.plugin(lineMarks)?.marks.gutter ?? RangeSet.empty,
  widgetMarker: (view, widget) => (widget instanceof ReferenceLines ? referenceMarker : null),
});

// The look the marks need beyond the page's own style sheet.
const theme = EditorView.baseTheme({
  '.cm-changedLine': { backgroundColor: 'rgba(100, 160, 128, .08)' },
  '.cm-deletedChunk': { paddingLeft: '6px', backgroundColor: 'rgba(160, 128, 100, .08)' },
  '.cm-deletedLine del': { textDecoration: 'none' },
  '&light .cm-changedText': { background: 'linear-gradient(#22bb22aa, #22bb22aa) bottom/100% 2px no-repeat' },
  '&dark .cm-changedText': { background: 'linear-gradient(#88ff88aa, #88ff88aa) bottom/100% 2px no-repeat' },
  '.cm-deletedText': { background: '#ff000033' },
  '.cm-changeGutter': { width: '3px', paddingLeft: '1px' },
  '&light .cm-changedLineGutter': { background: '#2b2' },
  '&dark .cm-changedLineGutter': { background: '#8f8' },
  '&light .cm-deletedLineGutter': { background: '#e43' },
  '&dark .cm-deletedLineGutter': { background: '#fa9' },
});

let comparer = null;    // the comparison's thread, once started; false when it could not start
let view = null;        // the output pane
let status = () => {};  // status(...words): says something in the status line
let recordComparison = () => {}; // tells the shown file's record its comparison, { name, bytes } or null

// The comparison's thread, started from the script the page carries in #comparer-code.
function comparerThread(answer) {
  if (comparer === null) {
    const code = $('comparer-code');
    try {
      const url = URL.createObjectURL(new Blob([code ? code.textContent : ''], { type: 'text/javascript' }));
      comparer = new Worker(url);
      URL.revokeObjectURL(url);
      // A fault of its own: said, and a thread started afresh for the next comparison.
      comparer.onerror = (event) => {
        event.preventDefault();
        comparer.terminate();
        comparer = null;
        status('The comparison stopped: ' + (event.message || 'its thread failed') + '.');
      };
    } catch (error) {
      comparer = false;
      status('The comparison could not be started: ' + String(error));
    }
  }
  if (comparer) comparer.onmessage = ({ data }) => answer(data);
  return comparer;
}

// The lines a change replaced in the output: { from, to, text }, to (line index, exclusive) in the output before it.
function changedOutput(update) {
  let fromA = Infinity, toA = -1, toB = -1;
  update.changes.iterChangedRanges((fa, ta, fb, tb) => {
    fromA = Math.min(fromA, fa);
    toA = Math.max(toA, ta);
    toB = Math.max(toB, tb);
  });
  const before = update.startState.doc, doc = update.state.doc;
  const from = before.lineAt(fromA).number - 1;
  const to = before.lineAt(toA).number, last = doc.lineAt(toB).number;
  return { from, to, text: doc.sliceString(doc.line(from + 1).from, doc.line(last).to) };
}

const linesDiffer = (count) => formatCount(count) + (count === 1 ? ' line differs' : ' lines differ');

// "3 lines differ from ", { name }: the words of a count.
const countWords = (count, name) => (count === 0 ? ['Equal to ', { name }] : [linesDiffer(count) + ' from ', { name }]);

// The words of the count in the pane's head: the count; out of date, the
// last count marked after a moment, and the progress after a second.
function countShown(compared) {
  const { name } = compared, waited = Date.now() - compared.since;
  const words = compared.shownCount === null ? ['Comparing with ', { name }, '\u2026'] : countWords(compared.shownCount, name);
  if (compared.count === null && compared.shownCount !== null && waited >= STALE_AFTER_MS) words.push(' \u2014 out of date, comparing\u2026');
  if (compared.count === null && compared.progress !== null && waited >= PROGRESS_AFTER_MS) {
    words.push(' ' + formatCount(Math.min(99, Math.floor(100 * compared.progress.done / compared.progress.of))) + '%');
  }
  return words;
}

// The comparison's thread asked for each output and reference the pane
// has, while its comparison is out of date; its answers put in the pane
// when they are of the output and the reference as they stand; the count
// shown in the pane's head.
const asking = ViewPlugin.fromClass(class {
  constructor(pane) {
    this.view = pane;
    this.generation = 0;                    // the count of outputs and references told or passed over
    this.threadHolds = { thread: null, doc: null, bytes: null }; // what the comparison's thread holds
    this.timers = [];                        // the count's next looks while it is out of date
    this.shown = '';                         // the words shown, as JSON
    this.said = null;                        // the reference whose count the status line is to tell, once it is known
  }

  update(update) {
    const before = update.startState.field(comparisonField), compared = update.state.field(comparisonField);
    if (compared === before) return;
    if (compared === null || before === null || compared.bytes !== before.bytes || update.docChanged) this.ask(update);
    this.show();
  }

  // A newer output or reference: asked for if it is out of date; any answer under way passed over.
  ask(update) {
    const compared = this.view.state.field(comparisonField);
    const generation = ++this.generation;
    if (compared === null || compared.count !== null) {
      if (comparer) comparer.postMessage({ kind: 'stop', generation });
      return;
    }
    const thread = comparerThread((data) => this.answer(data));
    if (!thread) return;
    const { doc } = this.view.state;
    if (this.threadHolds.thread !== thread || this.threadHolds.bytes !== compared.bytes) {
      thread.postMessage({ kind: 'reference', generation, bytes: compared.bytes, output: doc.toString() });
    } else if (update.docChanged && this.threadHolds.doc === update.startState.doc) {
      thread.postMessage({ kind: 'output', generation, ...changedOutput(update) });
    } else {
      thread.postMessage({ kind: 'output', generation, from: 0, to: null, text: doc.toString() });
    }
    this.threadHolds = { thread, doc, bytes: compared.bytes };
  }

  answer(data) {
    if (data.generation !== this.generation) return;
    if (data.kind === 'counted') this.view.dispatch({ effects: counted.of({ count: data.count, stretches: data.stretches }) });
    else this.view.dispatch({ effects: progressed.of({ done: data.done, of: data.of }) });
  }

  // The count in the pane's head; while it is out of date, its next looks.
  show() {
    const compared = this.view.state.field(comparisonField);
    $('comparison').hidden = compared === null;
    for (const timer of this.timers.splice(0)) clearTimeout(timer);
    if (compared === null) return;
    const words = countShown(compared), key = JSON.stringify(words);
    const count = $('difference-count');
    if (key !== this.shown) showWords(count, ...words);
    this.shown = key;
    count.setAttribute('aria-busy', String(compared.count === null));
    if (compared.count === null) {
      const waited = Date.now() - compared.since;
      for (const after of [STALE_AFTER_MS, PROGRESS_AFTER_MS]) {
        if (waited < after) this.timers.push(setTimeout(() => this.show(), after - waited));
      }
    } else if (this.said === compared.bytes) {
      this.said = null;
      status('Compared with ', { name: compared.name }, ': ' + (compared.count === 0 ? 'no line differs.'
        : linesDiffer(compared.count) + '; F7 and Shift+F7 go from one to the next.'));
    }
  }

  destroy() {
    for (const timer of this.timers) clearTimeout(timer);
    if (comparer) comparer.postMessage({ kind: 'stop', generation: ++this.generation });
  }
});

// The output pane's part: the comparison's state, its marks and its thread.
export const compareExtension = [comparisonField, lineMarks, changeGutter, theme, asking];

// The number of the output's lines that differ from the reference: null
// with no reference, or while the comparison of the output as it stands is
// under way.
export function differences() {
  const compared = view.state.field(comparisonField);
  return compared === null ? null : compared.count;
}

// Goes to the next (or the previous) stretch that differs, after (or
// before) the caret, round to the first (or the last).
function go(next) {
  const compared = view.state.field(comparisonField);
  const count = compared === null || compared.at === null ? 0 : compared.stretches.length / 4;
  if (count === 0) return false;
  const head = view.state.selection.main.head;
  // The first stretch that starts after the caret (next), or at or after it.
  let low = 0, high = count;
  while (low < high) {
    const mid = (low + high) >> 1;
    const from = stretchAt(compared, mid).from;
    if (next ? from <= head : from < head) low = mid + 1;
    else high = mid;
  }
  const at = stretchAt(compared, next ? low % count : (low + count - 1) % count).from;
  view.dispatch({
    selection: EditorSelection.cursor(at), userEvent: 'select.byChunk',
    effects: EditorView.scrollIntoView(at, { y: 'center' }),
  });
  return true;
}

// Puts a comparison in the output pane ({ name, bytes } of the reference), or none (null).
function put(compared) {
  const shown = view.state.field(comparisonField);
  if (compared === null ? shown === null : shown !== null && shown.bytes === compared.bytes && shown.name === compared.name) return;
  view.dispatch({ effects: started.of(compared) });
}

function end() {
  const compared = view.state.field(comparisonField);
  if (compared === null) return;
  put(null);
  recordComparison(null);
  status('The comparison with ', { name: compared.name }, ' has ended.');
}

// Puts the comparison of the file shown in the output pane, and says nothing.
export const showComparison = (compared) => put(compared);

// record(comparison): the shown file's comparison started ({ name, bytes }) or ended (null).
export function wireCompare(outputView, say, record) {
  view = outputView;
  status = say;
  recordComparison = record;
  const input = $('reference');
  input.addEventListener('change', async () => {
    if (input.files.length === 0) return;
    const file = input.files[0];
    const bytes = new Uint8Array(await file.arrayBuffer());
    view.plugin(asking).said = bytes;
    put({ bytes, name: file.name });
    recordComparison({ bytes, name: file.name });
    input.value = ''; // so that the same file, changed meanwhile, can be compared again
  });
  $('next-difference').addEventListener('click', () => go(true));
  $('previous-difference').addEventListener('click', () => go(false));
  // The button hides itself: the focus goes to the output, not to the page.
  $('end-compare').addEventListener('click', () => { end(); view.focus(); });
  // F7 and Shift+F7 anywhere on the page (keymap.js), while comparing; else they go on as unbound.
  const goWhileComparing = (forward) => () => {
    if (view.state.field(comparisonField) === null) return false;
    go(forward);
    return true;
  };
  pageKeys({ nextDifference: goWhileComparing(true), previousDifference: goWhileComparing(false) });
}
