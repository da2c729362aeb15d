// The gutters' marks of the faults and warnings: a mark beside each line of
// a faulty source line, in both panes, its meaning as title (for the lines
// in view); and the band behind the numbers of such a line (for the lines
// around the view, made anew when the view leaves them).
import { StateEffect, StateField, RangeSet, RangeSetBuilder } from '@codemirror/state';
import { GutterMarker, ViewPlugin, gutter, gutterLineClass } from '@codemirror/view';
import { AROUND, firstRowAt } from './faults.js';
import { pairsField, ownerOf, kindOf, FAULT } from './pairs.js';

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

export const setBands = StateEffect.define(); // new bands: { bands, first, last } (bandsAround) as value

// A pane's bands, and the lines [first, last] they were made for.
const bandsField = StateField.define({
  create: () => ({ bands: RangeSet.empty, first: 0, last: -1 }),
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setBands)) return effect.value;
    return tr.docChanged ? { ...value, bands: value.bands.map(tr.changes) } : value;
  },
});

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
  const pairs = view.state.field(pairsField);
  const { rows } = pairs;
  const [top, bottom] = viewportLines(view);
  for (let n = top; n <= bottom; ++n) {
    const owner = ownerOf(pairs, pane, n);
    if (kindOf(pairs, owner) === 0) continue;
    const at = doc.line(n).from;
    for (let i = firstRowAt(rows, owner); i < rows.length && rows[i].line === owner; ++i) {
      builder.add(at, at, new FaultMark(rows[i].code !== undefined ? 'fault' : 'warning', pairs.describe(rows[i])));
    }
  }
  return builder.finish();
}

// The bands of the lines around a pane's viewport, of a pairing (pairs.js):
// a fault's band behind the numbers of a line with a fault, else a
// warning's. As setBands takes them.
export function bandsAround(pane, view, pairs) {
  const builder = new RangeSetBuilder();
  const doc = view.state.doc;
  const [top, bottom] = viewportLines(view);
  const first = Math.max(1, top - AROUND);
  const last = Math.min(doc.lines, bottom + AROUND);
  for (let n = first; n <= last; ++n) {
    const kind = kindOf(pairs, ownerOf(pairs, pane, n));
    if (kind > 0) builder.add(doc.line(n).from, doc.line(n).from, kind === FAULT ? bands.fault : bands.warning);
  }
  return { bands: builder.finish(), first, last };
}

// The marks' gutter and the bands of a pane ('source' or 'output').
export function faultMarks(pane) {
  const gutterMarks = ViewPlugin.fromClass(class {
    constructor(view) {
      this.view = view;
      this.marks = marksInView(pane, view);
      this.queued = false;
    }
    update(update) {
      if (update.startState.field(pairsField) !== update.state.field(pairsField)
          || update.transactions.some((tr) => tr.effects.some((effect) => effect.is(setBands)))) {
        this.marks = marksInView(pane, update.view);
      } else if (update.docChanged) {
        this.marks = this.marks.map(update.changes);
      } else if (update.viewportChanged) {
        this.marks = marksInView(pane, update.view);
        this.bandsAnewOnceLeft(update);
      }
    }
    // Bands anew once the viewport leaves the lines they cover, after this update.
    bandsAnewOnceLeft(update) {
      const { first, last } = update.state.field(bandsField);
      const [top, bottom] = viewportLines(update.view);
      if ((top < first || bottom > last) && !this.queued && update.state.field(pairsField).rows.length > 0) {
        this.queued = true;
        Promise.resolve().then(() => {
          this.queued = false;
          this.view.dispatch({ effects: setBands.of(bandsAround(pane, this.view, this.view.state.field(pairsField))) });
        });
      }
    }
  });
  return [
    gutterMarks,
    bandsField,
    gutter({ class: 'cm-marks', markers: (view) => (view.plugin(gutterMarks) ? view.plugin(gutterMarks).marks : RangeSet.empty) }),
    gutterLineClass.from(bandsField, (value) => value.bands),
  ];
}
