// The look of the selection: the selected text gets a ground of its own, a
// mark behind the text, so that it shows over the tints and lit lines while
// every kind of token keeps its contrast on it (the editor's own selection
// layer lies under the lines' grounds). Only the part in view is marked.
import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin } from '@codemirror/view';

const selected = Decoration.mark({ class: 'cm-selectedText' });

function selectionMarks(view) {
  const builder = new RangeSetBuilder();
  const { from, to } = view.viewport;
  for (const range of view.state.selection.ranges) {
    const start = Math.max(range.from, from);
    const end = Math.min(range.to, to);
    if (start < end) builder.add(start, end, selected);
  }
  return builder.finish();
}

export const selectedText = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = selectionMarks(view); }
  update(update) {
    if (update.selectionSet || update.docChanged || update.viewportChanged) this.decorations = selectionMarks(update.view);
  }
}, { decorations: (plugin) => plugin.decorations });
