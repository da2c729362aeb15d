// The hooks for scripts and tests: window.varnoske, what a script may ask of
// the page and do to it, each answering from the start, the translator
// still loading or not. Each is made of what the page's modules export.
import { $ } from './dom.js';
import * as pairing from './pairing.js';
import * as project from './files.js';
import * as session from './session.js';
import { translated } from './runs.js';
import { differences } from './compare.js';

// page: { sourceView, outputView, setSource(text), shareLink(), outputText() }.
export function installHooks({ sourceView, outputView, setSource, shareLink, outputText }) {
  // The pane that has the focus (in its text or in its search panel); null for none.
  const focusedView = () => [sourceView, outputView].find((view) => view.dom.contains(document.activeElement)) || null;
  window.varnoske = {
    // The pairs of the last translation, one a source line: [first output line, output lines].
    lineMap: () => pairing.lineMap(),
    // Replaces the source as opening a file of those bytes would, one byte a
    // character, whatever its line ends: translated as given until edited. A
    // step of the source's history, as a paste is.
    setSource,
    // The source as it stands in the pane.
    source: () => sourceView.state.doc.toString(),
    // The output's lines that differ from the file compared with; null with none.
    differences,
    // The files of the project: [{ name, lines, errors, warnings }], the counts
    // of each one's last translation (errors: its lines with a fault).
    files: () => project.summary(),
    // The link to share the source shown (its name and /D with it); null when
    // it would be longer than 64 KB.
    shareLink,
    // Writes the source away now: a promise of where it is kept ('indexeddb', 'localstorage' or 'none'; 'elsewhere'
    // when another tab changed the kept project, which is then left as it is).
    kept: () => session.flush().then(() => $('kept').dataset.kept),
    // The shown file's output as text, as its file holds it.
    output: outputText,
    // The shown file's console as text.
    console: () => project.currentFile().console || '',
    // A pane's selection ('source' or 'output'; without one, the focused
    // pane's), as text: its ranges one a line.
    selection(pane) {
      const view = pane ? { source: sourceView, output: outputView }[pane] : focusedView();
      if (!view) return '';
      const { state } = view;
      return state.selection.ranges.map((range) => state.sliceDoc(range.from, range.to)).join(state.lineBreak);
    },
    // The caret of the focused pane: [line, column], both from 1; null when neither has the focus.
    caret() {
      const view = focusedView();
      if (!view) return null;
      const head = view.state.selection.main.head;
      const line = view.state.doc.lineAt(head);
      return [line.number, head - line.from + 1];
    },
    // Settles once the output of the source as it is now is shown.
    translated,
  };
}
