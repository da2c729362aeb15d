// The playground: keeps the source as bytes, has the translator (on its own
// thread, translation.js) run after every change (at once after a paste or
// when the source is left, else after a short pause in the typing), and
// shows what it gives in the output, the console and the fault list. Typing
// never waits for a translation: a request goes when the last one is
// answered, an answer for a source that has changed since is dropped, and
// only the newest is shown. An opened file is translated as its bytes until
// it is edited; so is text given to setSource, one byte a character; then
// the text is, with LF line ends. The page holds a project of files
// (files.js), each one record: the one shown is in the panes, its record
// following every change; the others wait, each with its own editor state,
// and are translated apart for their counts and output. The hooks for
// scripts and tests are window.varnoske's, there from the start.
import { EditorSelection, EditorState, Annotation, Transaction, Compartment } from '@codemirror/state';
import { EditorView, highlightSpecialChars } from '@codemirror/view';
import { isolateHistory } from '@codemirror/commands';
import { bytesOf, latin1 } from './bytes.js';
import { startTranslation, requestTranslation, readLinkApart } from './translation.js';
import { startColours } from './colours.js';
import { sourceExtensions, createOutputView } from './editors.js';
import * as pairing from './pairing.js';
import { describeFault, faultList, rowsOf, showDiagnostics, diagnosticsInView, knowFaults } from './faults.js';
import { wireControls, wholeOutputCopy, download, toClipboard, copyCanWait } from './controls.js';
import { linkOf, isShared, LINK_LIMIT } from './share.js';
import { showWords, visibleName, savedName } from './names.js';
import { formatCount } from './numbers.js';
import * as session from './session.js';
import { applyLook, wireSettings, tabWidthExtension, settingEffects } from './settings.js';
import { wireKeys } from './keys.js';
import { wireReports } from './reports.js';
import { compareExtension, wireCompare, differences, showComparison } from './compare.js';
import * as project from './files.js';

const { PASTED_NAME } = project;
const DEBOUNCE_MS = 150;
// A change not shown within this long marks the output, the console and the
// faults stale; a short translation, as after typing, shows before it.
const STALE_AFTER_MS = 250;
// A whole source this large (in characters) takes the page a while to take
// in: marked stale at once, so that the first frame drawn says so.
const LARGE_SOURCE = 1 << 18;
const $ = (id) => document.getElementById(id);

const loading = Annotation.define(); // a transaction that puts an opened file or an example in the source
const languages = { source: new Compartment(), output: new Compartment() }; // the notations, once the translator has started here

let pending = 0;        // timer of a translation waiting for the typing to pause
let runs = 0;           // translations shown, for anyone waiting on the next one
let version = 0;        // changes of the source (or of /D) so far; an answer tells the version it was asked for
let shownVersion = -1;  // the version whose translation is shown
let ready = false;      // the translator has started
let restored = false;   // the source kept from before is back, or there was none; no request goes before
let touched = false;    // a source was given (a file, an example, setSource, an edit) since the page opened
let note = [];          // said before the status of the runs until the source changes: where it came from
let asking = false;     // a request is out, not yet answered
let wanted = false;     // a translation is wanted, to go when none is out
const waiting = [];     // what translated() promised, settled when the current version is shown
let asked = 0;          // when the request out was sent
let lastShown = false;  // whether the last answer was shown (the translator tells the changes from what is shown)
let staleTimer = 0;     // timer of the stale marks, set while the output shown is not the source's
let staleShown = false; // the stale marks are shown
let sourceLanguage = [];  // the source's notation, once the translator has started here
const apart = new Map();  // files translated apart, by the id of their request, awaiting the answer
let apartIds = 0;
const apartWaiting = [];  // settled once no file is translated apart

applyLook();
const outputContainer = $('output');
// The status line shows each message: text, and names as { name }, and
// the counts of the last translation with the time it took. A screen reader
// hears, through a polite region of its own, what is said: a message, and
// the counts only when they change; neither the time nor "Translating…" on
// every pause in the typing.
let saidCounts = {};    // the counts last said, and of which file
const plainWords = (words) => words.map((word) => (typeof word === 'string' ? word : visibleName(word.name))).join('');
function say(words) {
  const region = $('status-said');
  // The same words again (a second copy): changed, so that they are heard again.
  region.textContent = region.textContent === words ? words + '\u00a0' : words;
}
const showStatus = (...words) => showWords($('status'), ...words); // shown, not said
const status = (...words) => {
  showStatus(...words);
  say(plainWords(words));
};
const shown = () => project.currentFile(); // the file in the panes: its record holds all of it
// The shown file's output as the file holds it, and the name the program gives it.
const outputTextOf = (file) => (file.outputText !== null ? file.outputText : file.output ? latin1(file.output) : '');
const outputNameOf = (file) => file.outputName || 'OUTPUT.OUT';

// Save NAME.OUT names the file as the browser saves it.
const showSaveName = (outputName) => showWords($('save'), 'Save ', { name: savedName(outputName) });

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
  outputName: () => outputNameOf(shown()), sourceBytes: sourceToSave, sourceName: () => shown().name,
  current: () => shownVersion === version, translated: () => window.varnoske.translated(),
  markStale: () => changed(true), // a new version: what is shown, or comes before the file is in, is stale
  startAfresh: () => loadSource(new Uint8Array(0), PASTED_NAME),
});

// Asks for a translation now: it goes at once, or when the one out is answered.
function translateNow() {
  clearTimeout(pending);
  pending = 0;
  wanted = true;
  ask();
}

function ask() {
  if (!ready || !restored || asking || !wanted) return;
  wanted = false;
  asking = true;
  const file = shown();
  const { bytes, given } = project.factsOf(file);
  const request = { version, name: file.name, echo: file.echo, shown: lastShown };
  if (bytes !== null) request.bytes = bytes;
  else request.text = given !== null ? given : project.textOf(file);
  asked = performance.now();
  outputContainer.dataset.started = asked.toFixed(2);
  requestTranslation(request);
}

// An answer of the translator: shown if it is for the current source.
function answered(run) {
  asking = false;
  lastShown = run.version === version;
  if (lastShown) show(run);
  ask();
}

function show(run) {
  outputContainer.dataset.msAnswer = (performance.now() - asked).toFixed(2);
  outputContainer.dataset.msTranslate = run.timing.translate.toFixed(2);
  outputContainer.dataset.msPrepare = run.timing.prepare.toFixed(2);
  showStale(false);
  if (run.outputChange) outputView.dispatch({ changes: run.outputChange });
  if (run.consoleChange) consoleView.dispatch({ changes: run.consoleChange });
  const { outputName } = run;
  project.translated(shown(), { ...run, warningCount: run.warnings.length });
  // The console's end in view; the page itself does not scroll to it.
  consoleView.requestMeasure({ read: () => null, write: () => { consoleView.scrollDOM.scrollTop = consoleView.scrollDOM.scrollHeight; } });
  const rows = rowsOf(run.faults, run.warnings);
  showFaults(rows, run.faults.length);
  showCounts(run.faults.length, rows.length - run.faults.length);
  const pairingStarted = performance.now();
  pairing.show(run.map, run.sourceOf, rows, describeFault);
  showDiagnostics(sourceView, rows);
  outputContainer.dataset.msLines = (performance.now() - pairingStarted).toFixed(2);
  showWords($('names'), { name: run.inputName }, ' \u2192 ', { name: outputName });
  showSaveName(outputName);
  const ms = performance.now() - asked;
  const foreign = run.foreignLines > 0
    ? ', ' + formatCount(run.foreignLines) + ' with a character that has no Latin-1 byte (translated as ?)' : '';
  const warned = new Set(run.warnings.map((warning) => warning.line)).size; // a line may have several
  const warnings = warned > 0 ? ', ' + formatCount(warned) + ' with a warning' : '';
  const counts = formatCount(run.lineCount) + ' source lines, ' + formatCount(run.errorCount) + ' with a fault' + foreign + warnings;
  const said = { file: shown(), counts: plainWords(note) + counts };
  showStatus(...note, counts + '; translated in ' + ms.toFixed(1) + ' ms.');
  if (said.file !== saidCounts.file || said.counts !== saidCounts.counts) say(said.counts + '.');
  saidCounts = said;
  outputContainer.dataset.ms = ms.toFixed(2);
  shownVersion = run.version;
  outputContainer.dataset.run = String(++runs);
  for (const settle of waiting.splice(0)) settle();
}

// The counts in the headings of the console and the faults, in view even
// when they are folded away.
function showCounts(faults, warnings) {
  const lines = consoleView.state.doc.lines - (consoleView.state.doc.line(consoleView.state.doc.lines).length === 0 ? 1 : 0);
  $('console-count').textContent = '(' + formatCount(lines) + (lines === 1 ? ' line)' : ' lines)');
  $('fault-count').textContent = '(' + formatCount(faults)
    + (warnings > 0 ? ', ' + formatCount(warnings) + (warnings === 1 ? ' warning)' : ' warnings)') : ')');
}

// Something the translation depends on changed: the source or /D; large:
// a whole source of LARGE_SOURCE characters or more comes.
function changed(large = false) {
  ++version;
  note = [];
  if (large) showStale(true);
  else if (!staleTimer && !staleShown) staleTimer = setTimeout(() => showStale(shownVersion !== version), STALE_AFTER_MS);
}

// While the output shown is not that of the source as it stands: the
// output, the console and the faults marked busy (and so drawn stale), the
// status saying so, Save waiting for the translation and Copy output
// waiting for it too (or, where the browser cannot wait, not copying until
// it is shown); all undone when it is.
function showStale(on) {
  clearTimeout(staleTimer);
  staleTimer = 0;
  if (on === staleShown) return;
  staleShown = on;
  for (const id of ['output-pane', 'console-pane', 'faults-pane', 'names']) $(id).setAttribute('aria-busy', String(on));
  if (on) $('save').textContent = 'Save when translated';
  else showSaveName(outputNameOf(shown()));
  $('save').setAttribute('aria-describedby', on ? 'names save-waits' : 'names');
  const copy = $('copy');
  copy.setAttribute('aria-disabled', String(on && !copyCanWait));
  for (const [name, value] of [['aria-describedby', 'copy-waits'], ['title', $('copy-waits').textContent]]) {
    if (on) copy.setAttribute(name, value);
    else copy.removeAttribute(name);
  }
  if (on && ready) showStatus('Translating\u2026');
}

// How far a long translation of the source shown is, in lines, as the
// program's stars tell it; only of a run of the source as it stands, and
// all lines done only once the marks say that the output is stale.
function progressed(run) {
  if (run.version !== version || shownVersion === version || (run.done === run.of && !staleShown)) return;
  showStale(true);
  showStatus('Translating\u2026 ' + formatCount(run.done) + ' of ' + formatCount(run.of) + ' lines'
    + (run.done === run.of ? '; showing the output\u2026' : ''));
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
  project.keepState(shown(), tr.state);
  changed(insert.length >= LARGE_SOURCE);
  translateNow();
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
  const refacted = project.keepState(file, update.state);
  const loaded = update.transactions.some((tr) => tr.annotation(loading));
  // A rename, or its undo: the output's name follows.
  if (refacted && !update.docChanged && !loaded) {
    changed();
    translateNow();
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
      translateNow();
    } else {
      clearTimeout(pending);
      pending = setTimeout(translateNow, DEBOUNCE_MS);
    }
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

// A file not shown, translated on the translator's thread for its counts and output.
function translateApart(file) {
  if (!ready) return; // all are translated once the translator is ready
  const id = ++apartIds;
  apart.set(id, file);
  const request = { apart: id, name: file.name, echo: file.echo };
  const { bytes, given } = project.factsOf(file);
  if (bytes) request.bytes = bytes;
  else request.text = given !== null ? given : project.textOf(file);
  requestTranslation(request);
}

function answeredApart(run) {
  const file = apart.get(run.apart);
  apart.delete(run.apart);
  // The shown file's own answer tells it more (its output as text, its console).
  if (file && file !== shown() && project.all().includes(file)) project.translated(file, run);
  if (apart.size === 0) for (const settle of apartWaiting.splice(0)) settle();
}

// Settles once every file's output is that of its source as it stands.
async function allTranslated() {
  await window.varnoske.translated();
  if (apart.size > 0) await new Promise((settle) => apartWaiting.push(settle));
}

// Shows the file at index in the panes: the one shown now keeps its state
// (its text, its history, its selection) in its record.
function showFile(index) {
  if (index === project.currentIndex() || !project.all()[index]) return;
  const stale = pending !== 0 || shownVersion !== version;
  clearTimeout(pending);
  pending = 0;
  if (stale) translateApart(shown());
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
  translateNow();
}

// /D set or cleared for the shown file.
function echoChanged(echo) {
  project.setEcho(shown(), echo);
  session.listChanged();
  changed();
  translateNow();
}

// The bytes Save source writes for the shown file; a file holds it then.
function sourceToSave() {
  const file = shown();
  const bytes = session.bytesToSave({ bytes: project.keptBytes(file), text: () => project.textOf(file), lineEnd: project.factsOf(file).lineEnd });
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
    translateApart(file);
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
$('new-file').addEventListener('click', newFile);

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
  for (let i = first + 1; i < project.all().length; ++i) translateApart(project.all()[i]);
  showFile(first);
  if (standIn) project.remove(0);
  session.listChanged(true);
}

// Save all: one ZIP of every file's output, each translated as it stands.
async function saveAll() {
  if (pending) translateNow();
  await allTranslated();
  const files = project.all().filter((file) => file.output);
  download(project.zipOfOutputs(), 'varnoske-outputs.zip');
  status('Saved the output of ' + formatCount(files.length) + (files.length === 1 ? ' file' : ' files') + ' in varnoske-outputs.zip.');
}

// The link that holds the source as it is translated, its name and /D;
// null when it would be longer than a link should be.
function shareLink() {
  const file = shown();
  const bytes = project.keptBytes(file) || bytesOf(project.textOf(file));
  const link = linkOf({ bytes, name: file.name, echo: file.echo }, location.href);
  return link.length > LINK_LIMIT ? null : link;
}

// What the page says of a link, kept in view until the next one: text, and names as { name }.
function linkNote(...words) {
  const note = $('link-note');
  showWords(note, ...words);
  note.hidden = false;
}

async function copyLink() {
  const link = shareLink();
  if (link === null) {
    linkNote('The link would be longer than ' + formatCount(LINK_LIMIT / 1024) + ' KB, too long to share; Save source keeps the source in a file to pass on.');
    $('save-source').focus();
    return;
  }
  const { name } = shown();
  if (await toClipboard(link)) linkNote('The link to ', { name }, ' (' + formatCount(link.length) + ' characters) is on the clipboard.');
  else linkNote('The browser did not let the page copy the link.');
}

// A shared link in the address, taken out of it at once (so that a reload,
// even one while it is read, does not open it again) and read on the
// translator's thread: a promise of { source, checked } or { reason }; null
// for none.
function takeSharedLink() {
  if (!isShared(location.hash)) return null;
  const hash = location.hash;
  history.replaceState(null, '', location.href.split('#')[0]);
  return readLinkApart(hash);
}

// Opens the source a link holds: in place of the empty first file when the
// page keeps nothing, else as a new entry of the list. A link that holds
// none loads nothing; one of the older form, which carries no check, says so.
function openShared(found, inPlace) {
  if (!found.source) {
    linkNote('This link holds no source the page can open: ' + found.reason + '. Nothing was loaded.');
    return;
  }
  const { bytes, echo } = found.source;
  const name = found.source.name || PASTED_NAME;
  if (inPlace) {
    project.setEcho(shown(), echo); // /D as the link has it
    $('echo').checked = echo;
    loadSource(bytes, name, { first: true });
  } else {
    openFiles([{ bytes, name }], echo);
  }
  linkNote('Opened ', { name }, ' from a shared link' + (found.checked ? '.'
    : ' of the older form, which carries no check: what it holds may have been altered.'));
}
$('share').addEventListener('click', copyLink);
window.addEventListener('hashchange', async () => {
  const found = await takeSharedLink();
  if (found) openShared(found, false);
});

session.startKeeping(() => ({
  current: project.currentIndex(),
  files: project.all().map((file) => {
    const facts = project.factsOf(file);
    return {
      record: file, name: file.name, get bytes() { return project.keptBytes(file); }, text: () => project.textOf(file),
      lineEnd: facts.lineEnd, saved: file.saved, echo: file.echo, example: facts.example, named: file.named,
      reloadable: facts.example && facts.bytes !== null, // an example as loaded: the page has it
    };
  }),
}),
  (where, words) => {
    // Said again only when it changes, so that a screen reader hears it once.
    const kept = $('kept');
    kept.dataset.kept = where;
    if (kept.textContent !== words) kept.textContent = words;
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
// The page starts with an example in its first file, at once, so that the
// hooks have a source from the start; the files kept from before take the
// list's place once read, unless a source was given meanwhile, and no
// translation is asked for until then. A shared link in the address opens
// after that: in place of the example, or as a new entry of the list.
project.startList($('files'), showFile, closeFile, renameFile);
controls.example.value = controls.firstExample;
controls.loadExample(controls.firstExample, true);
let keptShown = false;
session.restore((kept) => {
  if (!kept || touched) return false;
  controls.example.value = '';
  project.replaceAll(kept.files, kept.current);
  showCurrent();
  for (const file of project.all()) if (file !== project.currentFile()) translateApart(file);
  const others = kept.files.length - 1;
  const back = shown();
  note = ['The source ', { name: back.name }, ' is back as it was left' + (back.saved ? '. ' : ', with edits not saved to a file. ')
    + (others === 1 ? 'So is the other file of the list. ' : others > 1 ? 'So are the other ' + others + ' files of the list. ' : '')];
  keptShown = true;
  return true;
}).then(async () => {
  const shared = await takeSharedLink();
  restored = true;
  if (shared) openShared(shared, !keptShown && !touched);
  ask();
});

// For scripts and tests; each answers from the start, the translator
// still loading or not.
window.varnoske = {
  // The pairs of the last translation, one a source line: [first output line, output lines].
  lineMap: () => pairing.lineMap(),
  // Replaces the source as opening a file of those bytes would, one byte a
  // character, whatever its line ends: translated as given until edited. A
  // step of the source's history, as a paste is.
  setSource(text) {
    const insert = sourceView.state.toText(text);
    controls.example.value = '';
    touched = true;
    // Pasted, not opened: no file holds it, and edited it saves with CR LF.
    project.setSaved(shown(), text.length === 0);
    putSource({
      insert, selection: EditorSelection.cursor(insert.length), userEvent: 'input.paste',
      effects: project.giveFacts({ given: text }),
    });
  },
  source: () => sourceView.state.doc.toString(),
  // The output's lines that differ from the reference compared with; null with none.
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
  output: () => outputTextOf(shown()),
  console: () => shown().console || '',
  selection,
  // The caret of the focused pane: [line, column], both from 1; null when neither has the focus.
  caret() {
    const view = focusedView();
    if (!view) return null;
    const head = view.state.selection.main.head;
    const line = view.state.doc.lineAt(head);
    return [line.number, head - line.from + 1];
  },
  // Settles once the output of the source as it is now is shown.
  translated: () => new Promise((settle) => {
    if (shownVersion === version) settle();
    else waiting.push(settle);
  }),
};

startColours().then(({ tlcs42, calm }) => {
  sourceLanguage = tlcs42;
  sourceView.dispatch({ effects: languages.source.reconfigure(tlcs42) });
  outputView.dispatch({ effects: languages.output.reconfigure(calm) });
});

startTranslation({
  ready({ faults }) {
    knowFaults(faults);
    ready = true;
    ask();
    for (const file of project.all()) if (file !== project.currentFile() && file.lines === null) translateApart(file);
  },
  result: answered,
  apart: answeredApart,
  progress: progressed,
  failed: (reason) => status('The translator could not be started: ' + reason),
});
