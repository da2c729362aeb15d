// The faults of the last run, shown twice: in the Faults list (line, code and
// meaning in the program's words, the longer explanation on pointing, then
// after the faults of a line its warnings; a click selects the line), and as
// the editor's diagnostics in the source, a mark on the line with its
// meaning on hover. Either draws a bounded part, whatever the number of
// faults: the list a page of rows at a time, the diagnostics those of the
// lines around the ones in view.
import { setDiagnostics } from '@codemirror/lint';
import { StateEffect, StateField } from '@codemirror/state';
import { ViewPlugin } from '@codemirror/view';

// The fault table as the translator told it once, when it started: for
// each code, its meaning in short and at length (knowFaults).
const meanings = new Map();

export function knowFaults(table) {
  for (const [code, words] of Object.entries(table)) meanings.set(Number(code), words);
}

// A fault code's meaning in the program's words, in short or at length (explained).
function meaningOf(code, explained = false) {
  const words = meanings.get(code);
  return (words && words[explained ? 1 : 0]) || 'fault ' + code;
}

// A fault ({ line, code }) or a warning ({ line, kind, text }) in
// one line, as the diagnostics and the gutters' marks give it.
export const describeFault = (row) => row.code !== undefined
  ? 'Line ' + row.line + ': error ' + row.code + ' \u2014 ' + meaningOf(row.code)
  : 'Line ' + row.line + ': warning: ' + row.text;

// The rows of a source line as F8 says them, each meaning before its code:
// "Line 12: comma missing between the two operands (error 42); warning: ...".
export function spokenRows(rows, line) {
  const said = [];
  for (let i = firstRowAt(rows, line); i < rows.length && rows[i].line === line; ++i) {
    const row = rows[i];
    said.push(row.code !== undefined ? meaningOf(row.code) + ' (error ' + row.code + ')' : 'warning: ' + row.text);
  }
  return 'Line ' + line + ': ' + said.join('; ');
}

// The rows, in order of their lines: a fault each, then, after the faults
// of its line, a row for each warning. Both come in order of their lines.
export function rowsOf(faults, warnings) {
  const rows = [];
  let w = 0;
  for (const fault of faults) {
    while (w < warnings.length && warnings[w].line < fault.line) rows.push(warnings[w++]);
    rows.push(fault);
  }
  while (w < warnings.length) rows.push(warnings[w++]);
  return rows;
}

// The first row of a line or after it, in rows sorted by line.
export function firstRowAt(rows, line) {
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (rows[middle].line < line) low = middle + 1;
    else high = middle;
  }
  return low;
}

const warningsCount = (n) => n + (n === 1 ? ' warning' : ' warnings');

function faultRow(row) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.dataset.line = String(row.line);
  const where = document.createElement('span');
  where.className = 'where';
  where.textContent = 'Line ' + row.line + ':';
  const kind = document.createElement('span');
  kind.className = 'code-number';
  const meaning = document.createElement('span');
  meaning.className = 'meaning';
  if (row.code !== undefined) {
    kind.textContent = 'error ' + row.code;
    meaning.textContent = meaningOf(row.code);
    button.title = meaningOf(row.code, true) + '. Select line ' + row.line + ' in the source.';
  } else {
    item.className = 'warning';
    kind.textContent = 'warning';
    meaning.textContent = row.text;
    button.title = 'Select line ' + row.line + ' in the source.';
  }
  button.append(where, ' ', kind, ' \u2014 ', meaning);
  item.append(button);
  return item;
}

const PAGE_ROWS = 100; // rows the list draws at a time

// The list (#faults, with #no-faults when it has no fault), a page of rows
// at a time, the count and the way to the next and the previous page below
// it; a click on a row calls selectLine(line).
export function faultList(list, empty, selectLine) {
  let rows = [];
  let first = 0;     // the first row drawn
  let shownKey = '';
  const pages = document.createElement('div');
  pages.className = 'fault-pages';
  pages.hidden = true;
  const count = document.createElement('span');
  const earlier = document.createElement('button');
  const later = document.createElement('button');
  for (const button of [earlier, later]) {
    button.type = 'button';
    button.className = 'small';
  }
  pages.append(count, ' ', earlier, ' ', later);
  list.after(pages);

  function draw(focus) {
    const last = Math.min(rows.length, first + PAGE_ROWS);
    const page = rows.slice(first, last);
    const key = first + ' ' + rows.length + ' ' + JSON.stringify(page);
    if (key !== shownKey) {
      shownKey = key;
      const items = document.createDocumentFragment();
      for (const row of page) items.append(faultRow(row));
      list.replaceChildren(items);
      list.start = first + 1;
      list.dataset.count = String(rows.length);
    }
    pages.hidden = rows.length <= PAGE_ROWS;
    count.textContent = 'Rows ' + (first + 1) + ' to ' + last + ' of ' + rows.length + '.';
    earlier.hidden = first === 0;
    earlier.textContent = 'Previous ' + Math.min(PAGE_ROWS, first);
    later.hidden = last === rows.length;
    later.textContent = 'Next ' + Math.min(PAGE_ROWS, rows.length - last);
    if (focus && list.firstElementChild) list.querySelector('button').focus();
  }

  list.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-line]');
    if (button) selectLine(Number(button.dataset.line));
  });
  earlier.addEventListener('click', () => { first = Math.max(0, first - PAGE_ROWS); draw(true); });
  later.addEventListener('click', () => { first += PAGE_ROWS; draw(true); });

  // After a run: its rows (rowsOf) and its number of faults.
  return function showFaults(newRows, faultCount) {
    rows = newRows;
    if (first >= rows.length) first = Math.max(0, rows.length - 1 - (rows.length - 1) % PAGE_ROWS);
    draw(false);
    empty.hidden = faultCount > 0;
    empty.textContent = rows.length > 0 ? 'No faults; ' + warningsCount(rows.length) : 'No faults.';
  };
}

// --- The source's diagnostics --------------------------------------------

// Lines each side of a pane's view that its faults are drawn for: the
// source's diagnostics here, the gutters' bands (marks.js).
export const AROUND = 300;

const diagnosing = StateEffect.define(); // the rows diagnosed and the lines covered, { rows, covered }, as value

// The source's rows of its last run, and the lines whose rows it has as
// diagnostics: [first, last]; null before any.
const diagnosedField = StateField.define({
  create: () => ({ rows: [], covered: null }),
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(diagnosing)) return effect.value;
    return value;
  },
});

// Gives the editor the rows of the lines around those in view as its
// diagnostics (the meaning on hover, the line underlined).
function diagnose(view, rows) {
  const doc = view.state.doc;
  const top = doc.lineAt(view.viewport.from).number;
  const bottom = doc.lineAt(view.viewport.to).number;
  const covered = [Math.max(1, top - AROUND), bottom + AROUND];
  const diagnostics = [];
  for (let i = firstRowAt(rows, covered[0]); i < rows.length && rows[i].line <= covered[1]; ++i) {
    const row = rows[i];
    if (row.line > doc.lines) break;
    const line = doc.line(row.line);
    diagnostics.push({ from: line.from, to: line.to, severity: row.code !== undefined ? 'error' : 'warning',
      message: describeFault(row) });
  }
  view.dispatch(setDiagnostics(view.state, diagnostics), { effects: diagnosing.of({ rows, covered }) });
}

// Follows the source's view: when its lines in view leave the lines
// covered, the diagnostics are made anew, once the update is over.
export const diagnosticsInView = [diagnosedField, ViewPlugin.fromClass(class {
  constructor(view) { this.view = view; this.queued = false; }
  update(update) {
    const { covered } = update.state.field(diagnosedField);
    if (!update.viewportChanged || covered === null || this.queued) return;
    const doc = update.state.doc;
    const top = doc.lineAt(update.view.viewport.from).number;
    const bottom = doc.lineAt(update.view.viewport.to).number;
    if (top >= covered[0] && (bottom <= covered[1] || covered[1] >= doc.lines)) return;
    this.queued = true;
    Promise.resolve().then(() => {
      this.queued = false;
      diagnose(this.view, this.view.state.field(diagnosedField).rows);
    });
  }
})];

// The rows of a run as the source's diagnostics.
export function showDiagnostics(view, rows) {
  diagnose(view, rows);
}
