// The faults of the last run, shown twice: in the Faults list (line, code and
// meaning in the program's words, the longer explanation on pointing, then
// after the faults of a line its warnings; a click selects the line), and as
// the editor's diagnostics in the source, a mark on the line with its
// meaning on hover.
import { setDiagnostics } from '@codemirror/lint';
import { meaningOf } from './translator.js';

// A fault ({ line, column, code }) or a warning ({ line, kind, text }) in
// one line, as the diagnostics and the gutters' marks give it.
export const describeFault = (row) => row.code !== undefined
  ? 'Line ' + row.line + ': error ' + row.code + ' \u2014 ' + meaningOf(row.code)
  : 'Line ' + row.line + ': warning: ' + row.text;

// The rows: a fault each, then, after the faults of its line, a row for each warning.
function rowsOf(faults, warnings) {
  const rows = faults.slice();
  for (const warning of warnings) {
    let at = rows.length;
    while (at > 0 && rows[at - 1].line > warning.line) --at;
    rows.splice(at, 0, warning);
  }
  return rows;
}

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

// The list (#faults, with #no-faults when empty); a click on a row calls selectLine(line).
export function faultList(list, empty, selectLine) {
  let shownKey = '';
  list.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-line]');
    if (button) selectLine(Number(button.dataset.line));
  });
  return function showFaults(faults, warnings) {
    const rows = rowsOf(faults, warnings);
    const key = JSON.stringify(rows);
    if (key === shownKey) return;
    shownKey = key;
    const items = document.createDocumentFragment();
    for (const row of rows) items.append(faultRow(row));
    list.replaceChildren(items);
    empty.hidden = faults.length > 0;
  };
}

// The faults and warnings as the source's diagnostics, over their lines.
export function showDiagnostics(view, faults, warnings) {
  const doc = view.state.doc;
  const diagnostics = [];
  const over = (n, severity, message) => {
    if (n < 1 || n > doc.lines) return;
    const line = doc.line(n);
    diagnostics.push({ from: line.from, to: line.to, severity, message, source: 'varnoske' });
  };
  for (const fault of faults) over(fault.line, 'error', describeFault(fault));
  for (const warning of warnings) over(warning.line, 'warning', describeFault(warning));
  diagnostics.sort((a, b) => a.from - b.from);
  view.dispatch(setDiagnostics(view.state, diagnostics));
}
