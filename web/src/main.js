// The playground: keeps the source as bytes, has the translator run after
// every change (runs.js schedules the runs) and shows what it gives in the
// output, the console and the fault list (status.js tells the counts). An
// opened file is translated as its bytes until it is edited; so is text
// given to setSource, one byte a character; then the text is, with LF line
// ends. The page holds a project of files (files.js), each one record: the
// one shown is in the panes, its record following every change; the others
// wait, each with its own editor state, and are translated in the
// background for their counts and output. This module wires the panes, the
// controls and those modules together; start() starts the page. The hooks
// for scripts and tests are window.varnoske's (hooks.js), there from the start.
import { EditorSelection, EditorState, Annotation, Transaction, Compartment } from '@codemirror/state';
import { EditorView, highlightSpecialChars } from '@codemirror/view';
import { isolateHistory } from '@codemirror/commands';
import { latin1 } from './bytes.js';
import { $ } from './dom.js';
import { startTranslation, requestTranslation } from './translation.js';
import { startColours } from './colours.js';
import { sourceExtensions, createOutputView } from './editors.js';
import * as pairing from './pairing.js';
import { describeFault, faultList, rowsOf, showDiagnostics, diagnosticsInView, knowFaults } from './faults.js';
import { wireControls, wholeOutputCopy, download } from './controls.js';
import { showWords, visibleName } from './names.js';
import { formatCount } from './numbers.js';
import * as session from './session.js';
import { applyLook, wireSettings, tabWidthExtension, settingEffects } from './settings.js';
import { wireKeys } from './keys.js';
import { wireReports } from './reports.js';
import { compareExtension, wireCompare, showComparison } from './compare.js';
import * as project from './files.js';
import * as runs from './runs.js';
import { LARGE_SOURCE } from './runs.js';
import * as statusText from './status.js';
import { status } from './status.js';
import { installHooks } from './hooks.js';
import { wireSharing, openSharedLink, shareLink } from './sharing.js';

const { PASTED_NAME } = project;
const loading = Annotation.define(); // a transaction that puts an opened file or an example in the source
const languages = { source: new Compartment(), output: new Compartment() }; // the notations, once the translator has started here

let touched = false;     // a source was given (a file, an example, setSource, an edit) since the page opened
let sourceLanguage = []; // the source's notation, once the translator has started here

applyLook();
const outputContainer = $('output');
const shown = () => project.currentFile(); // the file in the panes: its record holds all of it
// The shown file's output as the file holds it.
const outputTextOf = (file) => (file.outputText !== null ? file.outputText : file.output ? latin1(file.output) : '');

const showFaults = faultList($('faults'), $('no-faults'), (line) => pairing.selectSourceLine(line));

// The console: a read-only editor, which lays out only the lines in view.
const consoleView = new EditorView({
  parent: $('console'),
  state: EditorState.create({
    doc: '',
    extensions: [
      EditorState.readOnly.of(true),
      tabWidthExtension(),
      highlightSpecialChars(), // a control byte in a name the program tells is seen
      // tabindex: focusable as checkers see it too, so that its scrolling is reachable by keys.
      EditorView.contentAttributes.of({ 'aria-labelledby': 'console-title', 'aria-readonly': 'true', translate: 'no', tabindex: '0' }),
    ],
  }),
});

// The panes and the controls; each acts through the procedures below.
// Every file's state of the source takes these, each with a history of its own.
const sourceSetup = sourceExtensions({
  language: languages.source.of([]), extra: [pairing.paneExtensions('source'), diagnosticsInView],
  onUpdate: onSourceUpdate,
});
project.useExtensions(sourceSetup);
project.add({ name: PASTED_NAME });
const sourceView = new EditorView({ parent: $('source'), state: project.stateOf(shown()) });
const outputView = createOutputView({
  parent: outputContainer, language: languages.output.of([]), keys: pairing.outputKeys,
  extra: [pairing.paneExtensions('output'), wholeOutputCopy(() => outputTextOf(shown())), compareExtension],
});
pairing.attach(sourceView, outputView);
wireSettings([sourceView, outputView, consoleView]);
wireKeys();
wireCompare(outputView, status, (compared) => project.setComparison(shown(), compared));
wireReports(() => { for (const view of [sourceView, outputView, consoleView]) view.requestMeasure(); });
const controls = wireControls({
  loadSource: loadExample, openFiles, saveAll, echoChanged, status,
  outputBytes: () => shown().output || new Uint8Array(0), outputText: () => outputTextOf(shown()),
  outputName: () => shown().outputName, sourceBytes: sourceToSave, sourceName: () => shown().name,
  current: runs.isCurrent, translated: runs.translated,
  markStale: () => changed(true), // a new version: what is shown, or comes before the file is in, is stale
  startAfresh: () => loadSource(new Uint8Array(0), PASTED_NAME),
});
runs.wireRuns({
  request: requestTranslation,
  show,
  showStale: (on) => statusText.showStale(on, { ready: runs.isReady(), outputName: shown().outputName }),
  showProgress: statusText.showProgress,
  started: (at) => { outputContainer.dataset.started = at.toFixed(2); },
});

// Shows an answer of the translator for the shown file's source as it
// stands, the count-th shown, asked for at askedAt.
function show(run, { askedAt, count }) {
  outputContainer.dataset.msAnswer = (performance.now() - askedAt).toFixed(2);
  outputContainer.dataset.msTranslate = run.timing.translate.toFixed(2);
  outputContainer.dataset.msPrepare = run.timing.prepare.toFixed(2);
  if (run.outputChange) outputView.dispatch({ changes: run.outputChange });
  if (run.consoleChange) consoleView.dispatch({ changes: run.consoleChange });
  const { outputName } = run;
  // The console's end in view; the page itself does not scroll to it.
  consoleView.requestMeasure({ read: () => null, write: () => { consoleView.scrollDOM.scrollTop = consoleView.scrollDOM.scrollHeight; } });
  const rows = rowsOf(run.faults, run.warnings);
  showFaults(rows, run.faults.length);
  statusText.showCounts(consoleView.state.doc, run.faults.length, rows.length - run.faults.length);
  const pairingStarted = performance.now();
  pairing.show(run.map, run.sourceOf, rows, describeFault);
  showDiagnostics(sourceView, rows);
  outputContainer.dataset.msLines = (performance.now() - pairingStarted).toFixed(2);
  showWords($('names'), { name: run.inputName }, ' \u2192 ', { name: outputName });
  statusText.showSaveName(outputName);
  const ms = performance.now() - askedAt;
  statusText.showRunStatus(run, shown(), ms);
  outputContainer.dataset.ms = ms.toFixed(2);
  outputContainer.dataset.run = String(count);
}

// Something the translation depends on changed: the source or /D; large:
// a whole source of LARGE_SOURCE characters or more comes. Where the source
// came from is said no more.
function changed(large = false) {
  statusText.sayOrigin([]);
  runs.changed(large);
}

// Puts a whole source in the pane (step: the rest of the transaction), with its facts (files.js: its name, its
// bytes as opened, its line ends) in the same step, so that undo takes back
// both. The translation is asked for first, so that the translator works
// while the source pane takes the text.
function putSource({ insert, annotations = [], ...step }) {
  const tr = sourceView.state.update({
    changes: { from: 0, to: sourceView.state.doc.length, insert },
    scrollIntoView: true, ...step,
    annotations: [loading.of(true), isolateHistory.of('full'), ...annotations],
  });
  project.recordState(shown(), tr.state);
  changed(insert.length >= LARGE_SOURCE);
  runs.translateNow();
  sourceView.dispatch(tr);
  session.listChanged();
}

// An opened file or an example: one step of the source's history, which
// undo takes back (not the example the page starts with, first). A file
// holds it as it stands.
function loadSource(bytes, name, { first = false, example = false } = {}) {
  if (!first) touched = true;
  project.setSaved(shown(), true);
  putSource({
    insert: latin1(bytes), selection: EditorSelection.cursor(0), annotations: [Transaction.addToHistory.of(!first)],
    effects: project.giveFacts({ name, bytes, lineEnd: session.lineEndOf(bytes), example }),
  });
}

// An example chosen: in place of the shown file (a step that undo takes
// back), unless that file has edits not saved to a file; then the example
// gets an entry of its own beside it, so that no work is replaced.
function loadExample(bytes, name, first = false) {
  const file = shown();
  const { bytes: opened, given } = project.factsOf(file);
  if (first || file.saved || opened !== null || given !== null || project.textOf(file).length === 0) {
    loadSource(bytes, name, { first, example: true });
    return;
  }
  const left = file.name;
  openFiles([{ bytes, name, example: true }]);
  status('The example ', { name }, ' has an entry of its own; ', { name: left }, ' keeps its edits.');
}

// After a change of the source: pasting or typing over the whole source, or
// emptying it, starts a new unnamed one.
function onSourceUpdate(update) {
  const file = shown();
  const refacted = project.recordState(file, update.state);
  const loaded = update.transactions.some((tr) => tr.annotation(loading));
  // A rename, or its undo: the output's name follows.
  if (refacted && !update.docChanged && !loaded) {
    changed();
    runs.translateNow();
    session.listChanged();
  }
  if (update.docChanged && !loaded) {
    touched = true;
    changed();
    // The file's facts follow the change (files.js): its name, and whether it is still as opened.
    const facts = project.factsOf(file);
    if (facts.name === PASTED_NAME) controls.example.value = '';
    project.setSaved(file, facts.bytes !== null || update.state.doc.length === 0);
    session.listChanged();
    // A paste or a drop is one act, translated at once; typing, once it pauses.
    if (update.transactions.some((tr) => tr.isUserEvent('input.paste') || tr.isUserEvent('input.drop'))) {
      runs.translateNow();
    } else {
      runs.typed();
    }
  }
  // Leaving the source after a change translates at once.
  if (update.focusChanged && !update.view.hasFocus && runs.typingWaits()) runs.translateNow();
}

// Shows the file at index in the panes: the one shown now keeps its state
// (its text, its history, its selection) in its record.
function showFile(index) {
  if (index === project.currentIndex() || !project.all()[index]) return;
  runs.leaveShown();
  project.setCurrent(index);
  showCurrent();
  session.listChanged();
}

// The shown file's record in the panes and the controls: its source, its /D.
function showCurrent() {
  const file = shown();
  sourceView.setState(project.stateOf(file));
  // The notation, the TAB width and the wrapping as they are now, whenever the state was made.
  sourceView.dispatch({
    effects: [languages.source.reconfigure(sourceLanguage), ...settingEffects(sourceView.state)],
  });
  $('echo').checked = file.echo;
  showComparison(file.comparison);
  controls.example.value = '';
  changed(sourceView.state.doc.length >= LARGE_SOURCE);
  runs.translateNow();
}

// /D set or cleared for the shown file.
function echoChanged(echo) {
  project.setEcho(shown(), echo);
  session.listChanged();
  changed();
  runs.translateNow();
}

// The bytes Save source writes for the shown file; a file holds it then.
function sourceToSave() {
  const file = shown();
  const bytes = session.bytesToSave({ bytes: project.bytesAsGiven(file), text: () => project.textOf(file), lineEnd: project.factsOf(file).lineEnd });
  project.setSaved(file, true);
  session.listChanged();
  return bytes;
}

// Gives a file another name, asked for; the output's name follows. A name
// another entry has is refused, and asked for again: that file and the
// name of its output stay as they are.
function renameFile(index) {
  const file = project.all()[index];
  if (!file) return;
  let question = 'A new name for ' + visibleName(file.name) + ':';
  let name = file.name;
  for (;;) {
    const asked = window.prompt(question, name);
    name = asked === null ? '' : asked.trim();
    if (name === '' || name === file.name) return;
    const holder = project.holderOf(name, file);
    if (!holder) break;
    question = visibleName(holder.name) + ' is the name of another file of the list. Another name for ' + visibleName(file.name) + ':';
    status('Not renamed: ', { name: holder.name }, ' is the name of another file of the list.');
  }
  if (file === shown()) {
    sourceView.dispatch({ effects: project.renaming(file, name), annotations: isolateHistory.of('full') });
  } else {
    project.rename(file, name);
    runs.translateInBackground(file);
    session.listChanged();
  }
}

// New file: an empty entry beside the others, shown, with /D as the shown file has it.
function newFile() {
  touched = true;
  const index = project.add({ name: PASTED_NAME, text: '', echo: shown().echo });
  session.listChanged(true);
  showFile(index);
  sourceView.focus();
}

// Takes a file out of the list, asking first when no file holds its edits;
// the one shown gives way to its neighbour first. The only file stays.
function closeFile(index) {
  const file = project.all()[index];
  if (!file || project.all().length < 2) return;
  const isShown = index === project.currentIndex();
  if (!file.saved
    && !window.confirm('Close ' + visibleName(file.name) + '? Its edits are not saved to a file.')) return;
  if (isShown) showFile(index === 0 ? 1 : index - 1);
  project.remove(index);
  session.listChanged();
}

// Files opened or dropped together: each an entry of the list, with /D as
// the shown file has it (or echo); the first is shown. A stand-in (the
// example the page starts with, as it was loaded) gives way to them, as an
// empty untitled editor does. Kept at once, not after a pause.
function openFiles(opened, echo = shown().echo) {
  if (opened.length === 0) return;
  touched = true;
  const standIn = project.isStandIn(shown());
  const first = project.all().length;
  for (const { bytes, name, example } of opened) project.add({ name, bytes, lineEnd: session.lineEndOf(bytes), echo, example });
  for (let i = first + 1; i < project.all().length; ++i) runs.translateInBackground(project.all()[i]);
  showFile(first);
  if (standIn) project.remove(0);
  session.listChanged(true);
}

// Save all: one ZIP of every file's output, each translated as it stands.
async function saveAll() {
  await runs.allTranslated();
  const files = project.all().filter((file) => file.output);
  download(project.zipOfOutputs(), 'varnoske-outputs.zip');
  status('Saved the output of ' + formatCount(files.length) + (files.length === 1 ? ' file' : ' files') + ' in varnoske-outputs.zip.');
}

// A shared link's source in place of the empty first file, with /D as the link has it.
function openInPlace(bytes, name, echo) {
  project.setEcho(shown(), echo);
  $('echo').checked = echo;
  loadSource(bytes, name, { first: true });
}

// Replaces the source as opening a file of those bytes would, one byte a
// character, whatever its line ends: translated as given until edited. A
// step of the source's history, as a paste is. Pasted, not opened: no file
// holds it, and edited it saves with CR LF.
function setSource(text) {
  const insert = sourceView.state.toText(text);
  controls.example.value = '';
  touched = true;
  project.setSaved(shown(), text.length === 0);
  putSource({
    insert, selection: EditorSelection.cursor(insert.length), userEvent: 'input.paste',
    effects: project.giveFacts({ given: text }),
  });
}

// What the session keeps of each file, and where the page says it is kept.
function keepSession() {
  session.startKeeping(() => ({
    current: project.currentIndex(),
    files: project.all().map((file) => {
      const facts = project.factsOf(file);
      return {
        record: file, name: file.name, get bytes() { return project.bytesAsGiven(file); }, text: () => project.textOf(file),
        lineEnd: facts.lineEnd, saved: file.saved, echo: file.echo, example: facts.example, named: file.named,
        reloadable: facts.example && facts.bytes !== null, // an example as loaded: the page has it
      };
    }),
  }), (where, words) => {
    // Said again only when it changes, so that a screen reader hears it once.
    const keptNote = $('kept');
    keptNote.dataset.kept = where;
    if (keptNote.textContent !== words) keptNote.textContent = words;
    $('elsewhere').hidden = where !== 'elsewhere';
  });
  // Another tab changed the kept project: take its files, or write this one's
  // over them. Taking them asks first when this tab has edits not saved to a
  // file, and then the page does not ask again as it goes.
  $('reload-kept').addEventListener('click', () => {
    const edited = project.all().filter((file) => !file.saved).map((file) => visibleName(file.name));
    if (edited.length > 0 && !window.confirm('Reload the project as the other tab left it? The edits of '
      + edited.join(', ') + ' in this tab are not saved to a file and would be lost. (Keep yours keeps them; Save source saves the file shown.)')) {
      return;
    }
    session.reloadKept();
  });
  $('keep-mine').addEventListener('click', () => session.keepMine());
}

// The files kept from before in the list's place (kept: what session.js
// read; null for none), unless a source was given meanwhile; whether they are.
function takeKept(kept) {
  if (!kept || touched) return false;
  controls.example.value = '';
  project.replaceAll(kept.files, kept.current);
  showCurrent();
  runs.translateOthers();
  const others = kept.files.length - 1;
  const back = shown();
  statusText.sayOrigin(['The source ', { name: back.name }, ' is back as it was left' + (back.saved ? '. ' : ', with edits not saved to a file. ')
    + (others === 1 ? 'So is the other file of the list. ' : others > 1 ? 'So are the other ' + others + ' files of the list. ' : '')]);
  return true;
}

// Starts the page. It starts with an example in its first file, at once, so
// that the hooks have a source from the start; the files kept from before
// take the list's place once read, unless a source was given meanwhile, and
// no translation is asked for until then. A shared link in the address
// opens after that: in place of the example, or as a new entry of the list.
// The translator starts meanwhile, on its thread and here for the colours;
// the notations colour the panes once it has started here.
function start() {
  $('new-file').addEventListener('click', newFile);
  wireSharing({ openInPlace, openAsEntry: (bytes, name, echo) => openFiles([{ bytes, name }], echo) });
  keepSession();
  project.startList($('files'), showFile, closeFile, renameFile);
  controls.example.value = controls.firstExample;
  controls.loadExample(controls.firstExample, true);
  let keptTaken = false;
  session.restore((kept) => (keptTaken = takeKept(kept))).then(async () => {
    await openSharedLink(() => !keptTaken && !touched);
    runs.sourceRestored();
  });
  // The hooks, once the example is in: a script sees a source from the first moment it can call them.
  installHooks({ sourceView, outputView, setSource, shareLink, outputText: () => outputTextOf(shown()) });
  startColours().then(({ tlcs42, calm }) => {
    sourceLanguage = tlcs42;
    sourceView.dispatch({ effects: languages.source.reconfigure(tlcs42) });
    outputView.dispatch({ effects: languages.output.reconfigure(calm) });
  });
  startTranslation({
    ready({ faults }) {
      knowFaults(faults);
      runs.translatorReady();
      runs.translateOthers(true);
    },
    result: runs.answered,
    background: runs.answeredInBackground,
    progress: runs.progressed,
    failed: (reason) => status('The translator could not be started: ' + reason),
  });
}

start();
