// The project: the files open on the page, one of them shown in the panes,
// and their list beside the source. Each file is one record, and nothing
// else holds any of it: its name, its bytes as opened, its line ends, its
// source (its editor state, with its own undo history, once it has been
// shown), whether a file holds it as it stands, its /D, the output and
// counts of its last translation, and the reference its output is compared
// with. A click on an entry, or Enter, opens it; its Close button takes it
// out of the list. Save all puts every file's output into one ZIP (fflate),
// each under the name the program gives it.
import { zipSync } from 'fflate';
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import { invertedEffects, isolateHistory, undoDepth, redoDepth } from '@codemirror/commands';
import { bytesOf, latin1 } from './bytes.js';
import { nameElement, visibleName, savedName } from './names.js';
import { formatCount } from './numbers.js';

export const PASTED_NAME = 'OUTPUT.INP'; // pasted or typed text runs as `varnoske output.inp output.out`

// What a source is, beside its text: { name, bytes: as opened (null once
// edited), given: text given to setSource (null once edited), lineEnd: of
// the file as opened, CR LF for typed text, example: it is one of the
// page's examples }. Once a file has an editor
// state these live in it and follow its history: undo after an example or
// Start afresh brings back the name and the line ends with the text.
const typed = { name: PASTED_NAME, bytes: null, given: null, lineEnd: '\r\n', example: false };
const setFacts = StateEffect.define();

// The facts after a transaction: those it sets; after an edit, no longer the
// bytes or the text as given; typing or pasting over the whole source, or
// emptying it, starts a new unnamed one.
function factsAfter(facts, tr) {
  let next = facts;
  for (const effect of tr.effects) if (effect.is(setFacts)) next = effect.value;
  if (next !== facts || !tr.docChanged) return next;
  let whole = tr.newDoc.length === 0;
  tr.changes.iterChanges((fromA, toA) => {
    if (fromA === 0 && toA === tr.startState.doc.length && toA > 0) whole = true;
  });
  if (whole) return typed;
  return facts.bytes === null && facts.given === null ? facts : { ...facts, bytes: null, given: null };
}

const factsField = StateField.define({ create: () => typed, update: factsAfter });

// Each source state's part: its facts, and their place in the undo history.
const factsHistory = invertedEffects.of((tr) => {
  const before = tr.startState.field(factsField, false);
  return before && factsAfter(before, tr) !== before ? [setFacts.of(before)] : [];
});

// The effect that gives a source its facts (a file opened, an example,
// setSource); in the same transaction as the text, so that undo takes both.
export const giveFacts = (facts) => setFacts.of({ ...typed, ...facts });

// A file's record: { facts (while it has no state), text: its text while it
// has no state (kept from before), state: its EditorState once shown (null
// before), saved: a file holds it as it stands, echo: /D, lines, errors,
// warnings (null until translated), output: Uint8Array, outputName,
// outputText and console (of the last run shown in the panes), comparison:
// { name, bytes } of the reference compared with, or null, named: when it
// got its name, in the order of the names given }.
const list = [];
let named = 0;       // names given so far: a file named later than another of the same name is numbered
let current = 0;     // the index of the file shown
let nav = null;      // the list's element
let choose = null;   // (index): opens a file
let extensions = []; // every source state's extensions
let lastPlaced = '';  // the shown entry and the list's length when the list last scrolled to it

export const all = () => list;
export const currentIndex = () => current;
export const currentFile = () => list[current];
export const setCurrent = (index) => { current = index; render(); };

// The extensions every file's source state is made with.
export function useExtensions(sourceExtensions) {
  extensions = [sourceExtensions, factsHistory];
}

// A file's facts: { name, bytes, given, lineEnd }.
export const factsOf = (file) => (file.state ? file.state.field(factsField) : file.facts);

// What the translator is asked to translate for a file: its name, its /D,
// and its bytes as opened or given while it is unedited, else its text.
export function requestOf(file) {
  const { bytes, given } = factsOf(file);
  const request = { name: file.name, echo: file.echo };
  if (bytes !== null) request.bytes = bytes;
  else request.text = given !== null ? given : textOf(file);
  return request;
}

// The bytes a file is translated as, when it is unedited (opened or given
// whole); null once edited (then its text is).
export function bytesAsGiven(file) {
  const { bytes, given } = factsOf(file);
  return bytes !== null ? bytes : given !== null ? bytesOf(given) : null;
}

// A new file, not yet shown; its index. file: { name, bytes, text, lineEnd, saved, echo, example, named }.
export function add(file) {
  named = Math.max(named + 1, file.named || 0);
  list.push({
    facts: { ...typed, name: file.name, bytes: file.bytes || null, lineEnd: file.lineEnd || '\r\n', example: file.example === true },
    text: file.text === undefined ? null : file.text, state: null,
    saved: file.saved !== false, echo: file.echo === true,
    lines: null, errors: null, warnings: null, output: null, outputName: null, outputText: null, console: null,
    comparison: null, named: file.named || named,
    get name() { return factsOf(this).name; }, // read only: a file is named through its facts
  });
  render();
  return list.length - 1;
}

// A file's editor state, made from its text the first time it is shown.
export function stateOf(file) {
  if (!file.state) {
    file.state = EditorState.create({ doc: textOf(file), extensions: [extensions, factsField.init(() => file.facts)] });
    file.facts = null;
    file.text = null;
  }
  return file.state;
}

// The shown file's state as it stands, after each change in the pane;
// whether its facts changed.
export function recordState(file, state) {
  const before = file.state && file.state.field(factsField);
  const after = state.field(factsField);
  file.state = state;
  if (before && before.name !== after.name) {
    file.named = ++named;
    render();
  }
  return before !== after;
}

// The entry a name is taken by, other than file: the same name but for
// the case of its letters, which the program's output names do not tell
// apart; null when it is free.
export function holderOf(name, file) {
  const wanted = name.toLowerCase();
  return list.find((other) => other !== file && other.name.toLowerCase() === wanted) || null;
}

// Whether a file is only a stand-in that a file opened may take the place
// of: the only entry, an example as loaded or an empty unnamed source, not
// compared, with nothing for undo to bring back. Nothing of it is lost.
export function isStandIn(file) {
  if (list.length !== 1 || list[0] !== file || file.comparison) return false;
  const { name, bytes, example } = factsOf(file);
  const asLoaded = (example && bytes !== null) || (name === PASTED_NAME && textOf(file) === '');
  return asLoaded && (!file.state || (undoDepth(file.state) === 0 && redoDepth(file.state) === 0));
}

// Whether a file holds the source as it stands.
export function setSaved(file, saved) {
  if (file.saved === saved) return;
  file.saved = saved;
  render();
}

export function setEcho(file, echo) { file.echo = echo; }
export function setComparison(file, comparison) { file.comparison = comparison; }

// Takes a file out of the list (not the one shown).
export function remove(index) {
  if (index === current) return;
  list.splice(index, 1);
  if (current > index) --current;
  render();
}

// Puts the kept files in place of the list (the page's first file included).
export function replaceAll(files, shown) {
  list.length = 0;
  for (const file of files) add(file);
  current = shown;
  render();
}

// The text of a file as it stands.
export function textOf(file) {
  if (file.state) return file.state.doc.toString();
  if (file.text !== null) return file.text;
  if (file.facts.given !== null) return file.facts.given;
  return file.facts.bytes ? latin1(file.facts.bytes) : '';
}

// What a translation of the file gave: its counts (errors: the lines with a
// fault, as the program counts them) and its output; shown in the panes,
// the output as text and the console too.
export function translated(file, run) {
  file.lines = run.lineCount;
  file.errors = run.errorCount;
  file.warnings = run.warningCount;
  file.output = run.output;
  file.outputName = run.outputName;
  file.outputText = run.outputText === undefined ? null : run.outputText;
  file.console = run.console === undefined ? null : run.console;
  render();
}

// The list as scripts see it.
export const summary = () => list.map((file) => ({
  name: file.name, lines: file.lines, errors: file.errors, warnings: file.warnings,
}));

// The files in the order they got their names: of two of one name, the
// one named first keeps it plain, whatever is renamed or opened later.
const byNaming = () => list.slice().sort((a, b) => a.named - b.named);

const plural = (n, one, many) => (n === null ? '?' : formatCount(n)) + ' ' + (n === 1 ? one : many);

// The entries: a button each, its name as text, then its counts.
function render() {
  if (!nav) return;
  const entries = nav.querySelector('ul');
  const focusedAt = Math.min(entries.children.length - 1, list.length - 1,
    Array.prototype.indexOf.call(entries.children, document.activeElement && document.activeElement.closest('li')));
  const zipped = zipNames();
  const twins = new Map(); // each file: its number among the files of its name
  const seen = new Map();  // each name: how many files so far hold it
  for (const file of byNaming()) {
    seen.set(file.name, (seen.get(file.name) || 0) + 1);
    twins.set(file, seen.get(file.name));
  }
  entries.replaceChildren(...list.map((file, index) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.index = String(index);
    if (index === current) button.setAttribute('aria-current', 'true');
    const name = document.createElement('span');
    name.className = 'file-name';
    name.append(nameElement(file.name));
    const counts = document.createElement('span');
    counts.className = 'file-counts';
    counts.textContent = plural(file.lines, 'line', 'lines') + ', ' + plural(file.errors, 'fault', 'faults') + ', '
      + plural(file.warnings, 'warning', 'warnings');
    button.append(name, ...entryMarks(file, twins.get(file)), counts);
    // An output that Save all numbers says so, as the ZIP names it.
    const zipName = zipped.get(file);
    if (zipName && zipName !== file.outputName) {
      const saved = document.createElement('span');
      saved.className = 'file-counts file-zip';
      saved.textContent = 'in Save all: ' + zipName;
      button.append(saved);
    }
    item.append(button);
    if (list.length > 1) {
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'file-close';
      close.dataset.close = String(index);
      close.setAttribute('aria-label', 'Close ' + visibleName(file.name));
      close.title = 'Close ' + visibleName(file.name);
      close.textContent = '\u00d7';
      item.append(close);
    }
    return item;
  }));
  if (focusedAt >= 0 && entries.children[focusedAt]) entries.children[focusedAt].querySelector('button').focus();
  // The shown entry in view, however long the list, once another is shown
  // or the list changes (the list scrolls; the page does not).
  const shownEntry = entries.children[current];
  const placed = current + '/' + list.length;
  if (shownEntry && placed !== lastPlaced) {
    lastPlaced = placed;
    const box = entries.getBoundingClientRect();
    const at = shownEntry.getBoundingClientRect();
    if (at.top < box.top) entries.scrollTop += at.top - box.top;
    else if (at.bottom > box.bottom) entries.scrollTop += at.bottom - box.bottom;
  }
}

// After an entry's name: its number among entries of the same name, in
// the order they got it (the second blink.inp reads "blink.inp (2)"), and
// a mark (•) while no file holds its edits, said in words to a screen
// reader.
function entryMarks(file, times) {
  const found = [];
  if (times > 1) {
    const twin = document.createElement('span');
    twin.className = 'file-twin';
    twin.textContent = ' (' + times + ')';
    found.push(twin);
  }
  if (!file.saved) {
    const mark = document.createElement('span');
    mark.className = 'file-edited';
    mark.setAttribute('aria-hidden', 'true');
    mark.title = 'Edits not saved to a file';
    mark.textContent = ' \u2022';
    const words = document.createElement('span');
    words.className = 'visually-hidden';
    words.textContent = ', edits not saved to a file';
    found.push(mark, words);
  }
  return found;
}

// Wires the list: element is the nav, open(index) shows a file,
// close(index) takes it out, rename(index) renames it (a double click or F2
// on its entry).
export function startList(element, open, close, rename) {
  nav = element;
  choose = open;
  const entries = nav.querySelector('ul');
  entries.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-index]');
    if (button) choose(Number(button.dataset.index));
    const closing = event.target.closest('button[data-close]');
    if (!closing) return;
    const index = Number(closing.dataset.close);
    close(index);
    // Where a click leaves no focus (a browser that does not focus a button
    // clicked), the Close gone takes it to the page's body: it goes to the
    // entry now in its place, or to the one before at the end of the list.
    const left = entries.children;
    if (!closing.isConnected && (!document.activeElement || document.activeElement === document.body) && left.length > 0) {
      left[Math.min(index, left.length - 1)].querySelector('button').focus();
    }
  });
  entries.addEventListener('dblclick', (event) => {
    const button = event.target.closest('button[data-index]');
    if (button) rename(Number(button.dataset.index));
  });
  entries.addEventListener('keydown', (event) => {
    const button = event.target.closest('button[data-index]');
    if (!button || event.key !== 'F2' || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    rename(Number(button.dataset.index));
  });
  render();
}

// The effect that gives a file another name: one step of its history,
// which undo takes back.
export const renaming = (file, name) => setFacts.of({ ...factsOf(file), name });

// Renames a file not shown (the shown one takes renaming() in its pane).
export function rename(file, name) {
  if (file.state) file.state = file.state.update({ effects: renaming(file, name), annotations: isolateHistory.of('full') }).state;
  else file.facts = { ...file.facts, name };
  file.named = ++named;
  render();
}

// The name of each file's output in Save all's ZIP: the name the program
// gives it as a browser saves it (names.js), a second of the same name
// numbered (BLINK-2.OUT). The list shows the numbered ones.
function zipNames() {
  const names = new Map();
  const taken = new Set();
  for (const file of byNaming()) {
    if (!file.output) continue;
    const outputName = savedName(file.outputName);
    let name = outputName;
    const dot = name.lastIndexOf('.');
    for (let n = 2; taken.has(name); ++n) {
      name = dot > 0 ? outputName.slice(0, dot) + '-' + n + outputName.slice(dot) : outputName + '-' + n;
    }
    taken.add(name);
    names.set(file, name);
  }
  return names;
}

// One ZIP of the outputs, each under its name in zipNames.
export function zipOfOutputs() {
  const entries = {};
  for (const [file, name] of zipNames()) entries[name] = [file.output, { level: 6 }];
  return zipSync(entries);
}
