// The tints and the lit lines: each source line and the output lines made
// from it share a tint (four in turn, so that neighbours differ), and the
// lines pointed at, or of the caret, are lit (pointing.js says which). Line
// decorations of the lines in view only, drawn anew when the pairing, the
// lit lines, the text or the view change.
import { StateEffect, StateField, RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin } from '@codemirror/view';
import { pairsField, ownerOf, sourceLineCount } from './pairs.js';

const TINTS = 4; // tints in turn: --tint-0 .. --tint-3 in page.css

export const lightLines = StateEffect.define(); // the lines lit, [first, last] as value; [0, 0]: none

// A pane's lit lines: [first, last]; [0, 0] for none.
export const litField = StateField.define({
  create: () => [0, 0],
  update(lit, tr) {
    for (const effect of tr.effects) if (effect.is(lightLines)) return effect.value;
    return lit;
  },
});

const decorations = new Map(); // one line decoration for each class name, made once for the page
const lineDecoration = (name) => {
  if (!decorations.has(name)) decorations.set(name, Decoration.line({ class: name }));
  return decorations.get(name);
};

// The class of a pane's line: its tint and whether it is lit.
function lineClass(state, pane, paneLine) {
  const pairs = state.field(pairsField);
  const [first, last] = state.field(litField);
  const owner = pane === 'source' && paneLine > sourceLineCount(pairs) ? 0 : ownerOf(pairs, pane, paneLine);
  let name = owner > 0 ? 'cm-tint-' + (owner - 1) % TINTS : '';
  if (paneLine >= first && paneLine <= last && first > 0) name += ' cm-lit';
  return name;
}

function tintsInView(view, pane) {
  const builder = new RangeSetBuilder();
  const doc = view.state.doc;
  let after = 0; // the last line decorated, so that ranges next to each other decorate a line once
  for (const { from, to } of view.visibleRanges) {
    for (let n = Math.max(doc.lineAt(from).number, after + 1), last = doc.lineAt(to).number; n <= last; ++n) {
      const name = lineClass(view.state, pane, n);
      if (name) builder.add(doc.line(n).from, doc.line(n).from, lineDecoration(name));
      after = n;
    }
  }
  return builder.finish();
}

// The tints and the lit lines of a pane ('source' or 'output').
export function tints(pane) {
  const layer = ViewPlugin.fromClass(class {
    constructor(view) { this.decorations = tintsInView(view, pane); }
    update(update) {
      const { startState, state } = update;
      if (update.docChanged || update.viewportChanged || startState.field(pairsField) !== state.field(pairsField)
          || startState.field(litField) !== state.field(litField)) {
        this.decorations = tintsInView(update.view, pane);
      }
    }
  }, { decorations: (plugin) => plugin.decorations });
  return [litField, layer];
}
