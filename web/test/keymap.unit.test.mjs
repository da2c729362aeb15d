// keymap.js under plain node, no browser: the manual's key table is the
// table's, a key press finds its row by its exact modifiers, and the one
// listener runs a command, or leaves the key alone.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { KEY_PLACES, KEYMAP, isKey, keyTableMarkdown, pageKeys, rowLabel, wordParts } from '../src/keymap.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// A keydown as the browser gives it: key, and the modifiers held.
const press = (key, held = {}) => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...held });

describe('the keymap table', () => {
  test('docs/page.md lists the keys as the table does, row for row', () => {
    const lines = fs.readFileSync(path.join(root, 'docs', 'page.md'), 'utf8').split('\n').map((line) => line.trim());
    const start = lines.indexOf('| key | where | does |');
    assert.ok(start >= 0, 'docs/page.md has no table headed | key | where | does |');
    let end = start;
    while (end < lines.length && lines[end].startsWith('|')) ++end;
    const wanted = keyTableMarkdown();
    assert.deepEqual(lines.slice(start, end), wanted, 'docs/page.md\'s key table should read:\n' + wanted.join('\n'));
  });

  test('every row stands in known places, each place has rows, and no two rows take one key in one place', () => {
    const places = KEY_PLACES.map((place) => place.id);
    const taken = new Map();
    for (const row of KEYMAP) {
      assert.ok(row.in.length > 0 && row.in.every((id) => places.includes(id)), rowLabel(row));
      assert.ok(Boolean(row.label) !== Boolean(row.keys), 'a row has keys or a label, not both: ' + rowLabel(row));
      for (const { key } of row.keys || []) {
        for (const id of row.in) {
          assert.ok(!taken.has(id + ' ' + key), key + ' twice in ' + id);
          taken.set(id + ' ' + key, row);
        }
      }
    }
    for (const id of places) assert.ok(KEYMAP.some((row) => row.in.includes(id)), id + ' has no row');
  });

  test('the words mark their key caps and code whole: no brace or backquote is left over', () => {
    for (const row of KEYMAP) {
      for (const words of [rowLabel(row), row.does]) {
        const text = wordParts(words).filter(([kind]) => kind === 'text').map(([, part]) => part).join('');
        assert.doesNotMatch(text, /[{}`]/, words);
      }
    }
    assert.deepEqual(wordParts('{Esc}, then `120:8` and {Shift}+{Tab}'),
      [['key', 'Esc'], ['text', ', then '], ['code', '120:8'], ['text', ' and '], ['key', 'Shift'], ['text', '+'], ['key', 'Tab']]);
    assert.equal(rowLabel({ keys: [{ key: 'Mod-Shift-s' }, { key: 'PageUp' }, { key: 'ArrowDown' }] }),
      '{Ctrl}+{Shift}+{S}, {Page Up}, {\u2193}');
  });
});

describe('a key press and its name', () => {
  const rows = [
    // name, the press, whether it is that key
    ['F8', press('F8'), true],
    ['F8', press('F8', { shiftKey: true }), false],
    ['Shift-F8', press('F8', { shiftKey: true }), true],
    ['F8', press('F8', { ctrlKey: true }), false],
    ['F1', press('F1', { altKey: true }), false],
    ['Mod-s', press('s', { ctrlKey: true }), true],
    ['Mod-s', press('s', { metaKey: true }), true],
    ['Mod-s', press('S', { ctrlKey: true, shiftKey: true }), false],
    ['Mod-Shift-s', press('S', { ctrlKey: true, shiftKey: true }), true],
    ['Mod-Shift-s', press('S', { metaKey: true, shiftKey: true }), true],
    ['Mod-s', press('s', { ctrlKey: true, altKey: true }), false],
    ['Mod-s', press('s'), false],
    ['Mod-s', press('d', { ctrlKey: true }), false],
  ];
  for (const [name, event, is] of rows) {
    const held = ['ctrlKey', 'metaKey', 'shiftKey', 'altKey'].filter((modifier) => event[modifier]).join('+');
    test(`${name} ${is ? 'is' : 'is not'} ${event.key}${held ? ' with ' + held : ''}`, () => assert.equal(isKey(event, name), is));
  }
});

describe('the page\'s own keys', () => {
  // The listener pageKeys starts, on a document that only takes listeners.
  const listeners = [];
  globalThis.document = { addEventListener: (type, listener, capture) => listeners.push({ type, listener, capture }) };
  const ran = [];
  pageKeys({ nextFault: () => ran.push('nextFault'), previousFault: () => ran.push('previousFault') });
  pageKeys({ saveSource: () => ran.push('saveSource'), showKeys: () => false });
  // A press through the listener: what ran, and whether the page took the key.
  function dispatch(event) {
    ran.length = 0;
    let prevented = false;
    let stopped = false;
    for (const { listener } of listeners) {
      listener({ ...event, preventDefault: () => { prevented = true; }, stopPropagation: () => { stopped = true; } });
    }
    return { ran: [...ran], prevented, stopped };
  }

  test('one listener, on the document, before the editors', () => {
    assert.deepEqual(listeners.map(({ type, capture }) => [type, capture]), [['keydown', true]]);
  });

  const rows = [
    // the press, what runs, whether the page takes the key from the browser and the editors
    [press('F8'), ['nextFault'], true],
    [press('F8', { shiftKey: true }), ['previousFault'], true],
    [press('F8', { ctrlKey: true }), [], false],
    [press('s', { ctrlKey: true }), ['saveSource'], true],
    // Given no command (saveOutput), or a command with nothing to do (F1 here): the key goes on.
    [press('S', { ctrlKey: true, shiftKey: true }), [], false],
    [press('F1'), [], false],
    // A key of the table that the editors run themselves.
    [press('z', { ctrlKey: true }), [], false],
  ];
  for (const [event, runs, taken] of rows) {
    test(`${event.key}${event.shiftKey ? ' with Shift' : ''}${event.ctrlKey ? ' with Ctrl' : ''}`, () => {
      assert.deepEqual(dispatch(event), { ran: runs, prevented: taken, stopped: taken });
    });
  }
});
