// The page's keys, one table. Each row: where it acts (the sections of the
// keys dialog), its keys or gesture, and what it does. A key is written as
// the editors write theirs ('Shift-F8', 'Mod-s': Mod is Ctrl or Cmd, on any
// system); a key with a command (run) is one of the page's own, heard
// anywhere on the page before the editors (pageKeys); the others are the
// editors' or a control's, listed here so that the dialog and the manual
// name them. In the words, {Key} is a key cap and `text` is code.
// keys.js fills the keys dialog from it, and keymap.unit.test.mjs holds the
// key table of docs/page.md to it.

// The sections of the dialog, in order: a row's `in` names them.
export const KEY_PLACES = [
  { id: 'page', title: 'Anywhere on the page', short: 'anywhere' },
  { id: 'source', title: 'TLCS-42 source', short: 'source' },
  { id: 'output', title: 'CALM output', short: 'output' },
  { id: 'faults', title: 'Faults', short: 'faults' },
];

export const KEYMAP = [
  { in: ['page'], keys: [{ key: 'F1', run: 'showKeys' }], does: 'this list of the keys, in a dialog; {Esc} closes it' },
  { in: ['page'], keys: [{ key: 'F7', run: 'nextDifference' }, { key: 'Shift-F7', run: 'previousDifference' }],
    does: 'the next and the previous difference from the reference, while comparing' },
  { in: ['page'], keys: [{ key: 'Mod-s', run: 'saveSource' }, { key: 'Mod-Shift-s', run: 'saveOutput' }],
    does: 'save the source, and the output' },
  { in: ['page'], label: 'Drop files', does: 'opens them, each an entry of the file list' },
  { in: ['page'], label: 'A click on a file of the list, {Enter}', does: 'shows that file' },
  { in: ['page'], label: '{F2} or a double click on a file of the list', does: 'renames it; the output\'s name follows' },
  { in: ['page'], label: '{Enter} in the Example list', does: 'loads the chosen example; the arrow keys only move through the list' },
  { in: ['page'], label: 'The bar above the console: {\u2191} {\u2193}, {Page Up}, {Page Down}, {Home}, {End}',
    does: 'the height of the console and the faults; {Home} and {End} their least and their most' },
  { in: ['page'], label: 'Point at a line', does: 'lights it and the lines made from it' },
  { in: ['source'], keys: [{ key: 'Tab' }],
    does: 'types a TAB; {Esc}, then {Tab} (within two seconds), moves the focus on, {Shift}+{Tab} back' },
  { in: ['source', 'output'], keys: [{ key: 'F8', run: 'nextFault' }, { key: 'Shift-F8', run: 'previousFault' }],
    does: 'the next and the previous line with a fault or a warning, round at the ends (in the output, its first output line)' },
  { in: ['source', 'output'], keys: [{ key: 'Mod-f' }],
    does: 'finds, and in the source replaces: {Enter} or {F3} the next match, {Shift}+{Enter} or {Shift}+{F3} the previous; {Esc} closes' },
  { in: ['source'], keys: [{ key: 'Mod-Alt-g' }], does: 'goes to a line (`120`, or `120:8` for a column)' },
  { in: ['source'], keys: [{ key: 'Mod-z' }],
    does: 'undoes (loading an example is one step; each file of the list has a history of its own)' },
  { in: ['source'], keys: [{ key: 'Mod-y' }, { key: 'Mod-Shift-z' }], does: 'redoes' },
  { in: ['source'], keys: [{ key: 'Mod-d' }], does: 'adds the next match to the selection' },
  { in: ['source'], keys: [{ key: 'Mod-Shift-l' }], does: 'selects every match' },
  { in: ['source'], label: '{Ctrl}+click, {Alt}+drag', does: 'adds a caret; selects a rectangle' },
  { in: ['source'], label: 'The caret on a line', does: 'lights it and the lines made from it' },
  { in: ['output'], label: 'A click, {Enter}', does: 'selects the line\'s source line; the focus stays' },
  { in: ['output'], keys: [{ key: 'ArrowUp' }, { key: 'ArrowDown' }, { key: 'PageUp' }, { key: 'PageDown' }],
    does: 'move through the lines' },
  { in: ['output'], keys: [{ key: 'Home' }, { key: 'End' }], does: 'the first and the last line' },
  { in: ['output'], keys: [{ key: 'Mod-a' }],
    does: 'selects the output only; {Ctrl}+{C} then copies all of it, its last line end included' },
  { in: ['faults'], keys: [{ key: 'Tab' }, { key: 'Enter' }], does: 'reach a row; {Enter} selects its line in the source' },
];

// How a key's name is shown on its cap.
const CAPS = { Mod: 'Ctrl', ArrowUp: '\u2191', ArrowDown: '\u2193', PageUp: 'Page Up', PageDown: 'Page Down' };
const cap = (name) => CAPS[name] || (name.length === 1 ? name.toUpperCase() : name);

// A row's keys or gesture in the words' own form: 'Shift-F8' is {Shift}+{F8}.
export function rowLabel(row) {
  if (row.label) return row.label;
  return row.keys.map(({ key }) => key.split('-').map((part) => '{' + cap(part) + '}').join('+')).join(', ');
}

// Words split into their parts: [kind, text], kind 'text', 'key' or 'code'.
export function wordParts(words) {
  const parts = [];
  let at = 0;
  for (const found of words.matchAll(/\{([^}]+)\}|`([^`]+)`/g)) {
    if (found.index > at) parts.push(['text', words.slice(at, found.index)]);
    parts.push(found[1] !== undefined ? ['key', found[1]] : ['code', found[2]]);
    at = found.index + found[0].length;
  }
  if (at < words.length) parts.push(['text', words.slice(at)]);
  return parts;
}

// The key table of the manual, a Markdown line a row: the keys, where, what.
export function keyTableMarkdown() {
  const plain = (words) => wordParts(words).map(([kind, text]) => (kind === 'code' ? '`' + text + '`' : text)).join('');
  const where = (row) => row.in.map((id) => KEY_PLACES.find((place) => place.id === id).short).join(', ');
  return ['| key | where | does |', '|---|---|---|',
    ...KEYMAP.map((row) => '| ' + plain(rowLabel(row)) + ' | ' + where(row) + ' | ' + plain(row.does) + ' |')];
}

// Whether a keydown is the key written as name ('Mod-Shift-s'): the same
// key, and exactly the modifiers named (Ctrl or Cmd for Mod).
export function isKey(event, name) {
  const parts = name.split('-');
  const key = parts.pop();
  const has = (modifier) => parts.includes(modifier);
  return (event.key.length === 1 ? event.key.toLowerCase() : event.key) === key
    && (event.ctrlKey || event.metaKey) === has('Mod') && event.shiftKey === has('Shift') && event.altKey === has('Alt');
}

// The page's own keys: command name -> what it does, given by the modules
// that own them (pageKeys); a command answers false when it has nothing to
// do (the key then goes on as if unbound).
const commands = new Map();

// The keys of the table that run a command, each with it.
const bound = KEYMAP.flatMap((row) => row.keys || []).filter(({ run }) => run);

// Gives the page's keys their commands ({ name: run }). The first call
// starts the one listener: on the document, before the editors hear a key,
// and in place of what the browser would do with it (F1's help, Ctrl+S's
// save of the page).
export function pageKeys(given) {
  if (commands.size === 0) {
    document.addEventListener('keydown', (event) => {
      const found = bound.find(({ key, run }) => commands.has(run) && isKey(event, key));
      if (!found || commands.get(found.run)() === false) return;
      event.preventDefault();
      event.stopPropagation();
    }, true);
  }
  for (const [name, run] of Object.entries(given)) commands.set(name, run);
}
