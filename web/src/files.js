// The project: the files open on the page, one of them shown in the panes,
// and their list beside the source. Each file keeps its own source (its
// editor state, with its own undo history, once it has been shown), its
// bytes as opened, its name, and the output and counts of its last
// translation. A click on an entry, or Enter, opens it; its Close button
// takes it out of the list. Save all puts every
// file's output into one ZIP (fflate), each under the name the program gives
// it.
import { zipSync } from 'fflate';
import { latin1 } from './bytes.js';
import { nameElement } from './names.js';

// A file: { name, bytes: as opened (null once edited), given: text given to
// setSource (null once edited), text: its text while it has no state (kept
// from before), state: its EditorState once shown (null before), lineEnd and
// saved (as the kept session tells them), lines, errors, warnings (null
// until translated), output: Uint8Array, outputName }.
const list = [];
let current = 0;     // the index of the file shown
let nav = null;      // the list's element
let choose = null;   // (index): opens a file

export const all = () => list;
export const currentIndex = () => current;
export const currentFile = () => list[current];
export const setCurrent = (index) => { current = index; render(); };

// A new file, not yet shown; its index.
export function add(file) {
  list.push({
    name: file.name, bytes: file.bytes || null, given: null, text: file.text === undefined ? null : file.text,
    state: null, lineEnd: file.lineEnd || '\r\n', saved: file.saved !== false,
    lines: null, errors: null, warnings: null, output: null, outputName: null,
  });
  render();
  return list.length - 1;
}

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
  if (file.given !== null) return file.given;
  return file.bytes ? latin1(file.bytes) : '';
}

// What a translation of the file gave: its counts (errors: the lines with a
// fault, as the program counts them) and its output.
export function translated(file, run) {
  file.lines = run.lineCount;
  file.errors = run.errorCount;
  file.warnings = run.warningCount;
  file.output = run.output;
  file.outputName = run.outputName;
  render();
}

// The list as scripts see it.
export const summary = () => list.map((file) => ({
  name: file.name, lines: file.lines, errors: file.errors, warnings: file.warnings,
}));

const plural = (n, one, many) => (n === null ? '?' : n) + ' ' + (n === 1 ? one : many);

// The entries: a button each, its name as text, then its counts.
export function render() {
  if (!nav) return;
  const entries = nav.querySelector('ul');
  const focusedAt = Math.min(entries.children.length - 1, list.length - 1,
    Array.prototype.indexOf.call(entries.children, document.activeElement && document.activeElement.closest('li')));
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
    button.append(name, counts);
    item.append(button);
    if (list.length > 1) {
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'file-close';
      close.dataset.close = String(index);
      close.setAttribute('aria-label', 'Close ' + file.name);
      close.title = 'Close ' + file.name;
      close.textContent = '\u00d7';
      item.append(close);
    }
    return item;
  }));
  if (focusedAt >= 0 && entries.children[focusedAt]) entries.children[focusedAt].querySelector('button').focus();
}

// Wires the list: element is the nav, open(index) shows a file,
// close(index) takes it out.
export function startList(element, open, close) {
  nav = element;
  choose = open;
  nav.querySelector('ul').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-index]');
    if (button) choose(Number(button.dataset.index));
    const closing = event.target.closest('button[data-close]');
    if (closing) close(Number(closing.dataset.close));
  });
  render();
}

// A name as a ZIP entry's: a name from a link may hold a path ('../x.inp')
// or control characters; in the ZIP it stays one file's name in its folder.
function entryName(name) {
  const flat = name.replace(/[\u0000-\u001f\u007f/\\:]/g, '_');
  return /^\.*$/.test(flat) ? '_' + flat : flat;
}

// One ZIP of the outputs: each under the name the program gives it, a
// second of the same name numbered (BLINK-2.OUT).
export function zipOfOutputs() {
  const entries = {};
  for (const file of list) {
    if (!file.output) continue;
    const outputName = entryName(file.outputName);
    let name = outputName;
    const dot = name.lastIndexOf('.');
    for (let n = 2; Object.prototype.hasOwnProperty.call(entries, name); ++n) {
      name = dot > 0 ? outputName.slice(0, dot) + '-' + n + outputName.slice(dot) : outputName + '-' + n;
    }
    entries[name] = [file.output, { level: 6 }];
  }
  return zipSync(entries);
}
