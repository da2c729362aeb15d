// The playground: keeps the source as bytes, runs the translator after every
// change (at once when the source is left, else after a short pause), and
// shows what it gives in the output, the console and the fault list. An
// opened file is translated as its bytes until it is edited; then the text
// is, one byte a character, with LF line ends. The hooks for scripts and
// tests are window.varnoske's.
import { EditorSelection, Annotation, Transaction } from '@codemirror/state';
import { isolateHistory } from '@codemirror/commands';
import { latin1, bytesOf, countLineEnds } from './bytes.js';
import { startTranslator, translate, vocabulary } from './translator.js';
import { notations } from './notations.js';
import { createSourceView, createOutputView } from './editors.js';
import * as pairing from './pairing.js';
import { describeFault, faultList, showDiagnostics } from './faults.js';
import { wireControls, wholeOutputCopy } from './controls.js';
import * as session from './session.js';

const PASTED_NAME = 'OUTPUT.INP'; // pasted or typed text runs as `varnoske output.inp output.out`
const DEBOUNCE_MS = 150;
const $ = (id) => document.getElementById(id);

const loading = Annotation.define(); // a transaction that puts an opened file or an example in the source

let sourceView = null;
let outputView = null;
let controls = null;    // the page's controls, wired once the translator and the panes are there
let pending = 0;        // timer of a translation waiting for the typing to pause
let runs = 0;           // translations done, for anyone waiting on the next one
let sourceBytes = null; // the bytes as opened; null once edited (then taken from the text)
let sourceName = PASTED_NAME;
let outputBytes = new Uint8Array(0);
let outputName = 'OUTPUT.OUT';
let outputText = '';    // as the file holds it
let shownOutput = '';   // what the output pane holds: outputText without its last line end

const outputContainer = $('output');
const consolePane = $('console');
const status = (text) => { $('status').textContent = text; };

// Puts the new output in its pane as the least change from what it holds,
// so that the pane keeps its place and lays out only what changed. The
// pane's line ends are CR LF, each one position of the editor.
function showOutput(text) {
  const old = shownOutput;
  let start = 0;
  const shorter = Math.min(old.length, text.length);
  while (start < shorter && old.charCodeAt(start) === text.charCodeAt(start)) ++start;
  if (start === old.length && start === text.length) return;
  let end = 0;
  while (end < shorter - start && old.charCodeAt(old.length - 1 - end) === text.charCodeAt(text.length - 1 - end)) ++end;
  // Never between the CR and the LF of a line end.
  if (start > 0 && old[start - 1] === '\r') --start;
  if (end > 0 && old[old.length - end] === '\n') --end;
  const position = (offset) => {
    let breaks = 0;
    for (let i = old.indexOf('\r\n'); i !== -1 && i < offset; i = old.indexOf('\r\n', i + 2)) ++breaks;
    return offset - breaks;
  };
  shownOutput = text;
  outputView.dispatch({
    changes: { from: position(start), to: position(old.length - end), insert: text.slice(start, text.length - end) },
  });
}

const showFaults = faultList($('faults'), $('no-faults'), (line) => pairing.selectSourceLine(line));

function translateNow() {
  clearTimeout(pending);
  pending = 0;
  if (outputView === null) return;
  const started = performance.now();
  outputContainer.dataset.started = started.toFixed(2);
  const bytes = sourceBytes !== null ? sourceBytes : bytesOf(sourceView.state.doc.toString());
  const run = translate(bytes, sourceName, $('echo').checked);
  outputBytes = run.output;
  outputName = run.outputName;
  outputText = latin1(outputBytes);
  showOutput(outputText.endsWith('\r\n') ? outputText.slice(0, -2) : outputText);
  consolePane.textContent = run.console;
  requestAnimationFrame(() => { consolePane.scrollTop = consolePane.scrollHeight; });
  showFaults(run.faults, run.warnings);
  const pairingStarted = performance.now();
  pairing.show(run.map, countLineEnds(outputText), run.faults, run.warnings, describeFault);
  showDiagnostics(sourceView, run.faults, run.warnings);
  outputContainer.dataset.msLines = (performance.now() - pairingStarted).toFixed(2);
  $('names').textContent = run.inputName + ' \u2192 ' + outputName;
  $('save').textContent = 'Save ' + outputName;
  const ms = performance.now() - started;
  status(run.lineCount + ' source lines, ' + run.errorCount + ' with a fault; translated in ' + ms.toFixed(1) + ' ms.');
  outputContainer.dataset.ms = ms.toFixed(2);
  outputContainer.dataset.run = String(++runs);
}

// Puts a whole source in the pane: its text, its bytes as opened (null once
// edited) and its name; first: the source the page starts with, which undo
// does not take back.
function putSource(text, bytes, name, first) {
  sourceBytes = bytes;
  sourceName = name;
  sourceView.dispatch({
    changes: { from: 0, to: sourceView.state.doc.length, insert: text },
    selection: EditorSelection.cursor(0),
    annotations: [loading.of(true), isolateHistory.of('full'), Transaction.addToHistory.of(!first)],
    scrollIntoView: true,
  });
  translateNow();
}

// An opened file or an example: one step of the source's history, which
// undo takes back (not the example the page starts with).
function loadSource(bytes, name, first = false) {
  session.opened(bytes);
  putSource(latin1(bytes), bytes, name, first);
}

// After a change of the source: pasting or typing over the whole source, or
// emptying it, starts a new unnamed one.
function onSourceUpdate(update) {
  if (update.docChanged && !update.transactions.some((tr) => tr.annotation(loading))) {
    sourceBytes = null;
    let whole = update.state.doc.length === 0;
    for (const tr of update.transactions) {
      tr.changes.iterChanges((fromA, toA) => {
        if (fromA === 0 && toA === tr.startState.doc.length && toA > 0) whole = true;
      });
    }
    if (whole) {
      sourceName = PASTED_NAME;
      controls.example.value = '';
      session.startedNew(update.state.doc.length === 0);
    } else {
      session.edited();
    }
    clearTimeout(pending);
    pending = setTimeout(translateNow, DEBOUNCE_MS);
  }
  // Leaving the source after a change translates at once.
  if (update.focusChanged && !update.view.hasFocus && pending) translateNow();
}

// The pane that has the focus (in its text or in its search panel); null for none.
const focusedView = () => [sourceView, outputView].find((v) => v && v.dom.contains(document.activeElement)) || null;

// A pane's selection ('source' or 'output'; without one, the focused
// pane's), as text: its ranges one a line.
function selection(pane) {
  const view = pane ? { source: sourceView, output: outputView }[pane] : focusedView();
  if (!view) return '';
  const { state } = view;
  return state.selection.ranges.map((range) => state.sliceDoc(range.from, range.to)).join(state.lineBreak);
}

// For scripts and tests.
window.varnoske = {
  // The pairs of the last translation, one a source line: [first output line, output lines].
  lineMap: () => pairing.lineMap(),
  // Replaces the source as a paste would.
  setSource(text) {
    sourceView.dispatch({
      changes: { from: 0, to: sourceView.state.doc.length, insert: text },
      selection: EditorSelection.cursor(text.length),
      userEvent: 'input.paste',
    });
  },
  source: () => sourceView.state.doc.toString(),
  // Writes the source away now: a promise of where it is kept ('indexeddb', 'localstorage' or 'none').
  kept: () => session.flush().then(() => $('kept').dataset.kept),
  output: () => outputText,
  selection,
  // The caret of the focused pane: [line, column], both from 1; null when neither has the focus.
  caret() {
    const view = focusedView();
    if (!view) return null;
    const head = view.state.selection.main.head;
    const line = view.state.doc.lineAt(head);
    return [line.number, head - line.from + 1];
  },
};

startTranslator().then(() => {
  const languages = notations(vocabulary());
  sourceView = createSourceView({
    parent: $('source'), language: languages.tlcs42, extra: pairing.paneExtensions('source'), onUpdate: onSourceUpdate,
  });
  outputView = createOutputView({
    parent: outputContainer, language: languages.calm, keys: pairing.outputKeys,
    extra: [pairing.paneExtensions('output'), wholeOutputCopy(() => outputText)],
  });
  pairing.attach(sourceView, outputView);
  controls = wireControls({
    loadSource, translateNow, status,
    outputBytes: () => outputBytes, outputText: () => outputText, outputName: () => outputName,
    sourceBytes: session.bytesToSave, sourceName: () => sourceName,
    startAfresh: () => loadSource(new Uint8Array(0), PASTED_NAME),
  });
  session.startKeeping(() => ({ name: sourceName, bytes: sourceBytes, text: () => sourceView.state.doc.toString() }),
    (where, words) => {
      // Said again only when it changes, so that a screen reader hears it once.
      const kept = $('kept');
      kept.dataset.kept = where;
      if (kept.textContent !== words) kept.textContent = words;
    });
  return session.restore();
}).then((kept) => {
  if (kept) {
    putSource(kept.bytes ? latin1(kept.bytes) : kept.text, kept.bytes, kept.name, true);
    status('The source ' + kept.name + ' is back as it was left' + (kept.saved ? '.' : ', with edits not saved to a file.'));
  } else {
    controls.example.value = 'blink.inp';
    controls.loadExample('blink.inp', true);
  }
}, (error) => {
  status('The translator could not be started: ' + error);
});
