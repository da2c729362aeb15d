// The page's two notations under plain node, no browser, read line by line
// as the editor reads them (CodeMirror's StringStream), with the translator
// started from the page as built: the source coloured as the translator
// reads each line, the output by the page's own CALM reader, and page.css
// holding a colour for every kind of token the translator tells.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root } from './native.mjs';
import { pageNotations, tokensOf } from './page_modules.mjs';

const { tlcs42, calm, StringStream, description } = await pageNotations();

// The coloured tokens of lines read in order, "KIND TEXT" each, a list a line.
const coloured = (notation, lines) => tokensOf(notation, StringStream, lines).map((tokens) =>
  tokens.filter((token) => token.kind).map((token) => `${token.kind} ${token.text}`));

test('the source is coloured as the translator reads each line', () => {
  const cases = [
    ['PORT\tEQU\t0EH ; port', ['label PORT', 'directive EQU', 'number 0EH', 'comment ; port']],
    ["START:\tLD\tA,#'A'", ['label START:', 'mnemonic LD', 'operand A', 'operand #', "literal 'A'"]],
    ['\tDATA\t1,HIGH(*+2)', ['directive DATA', 'number 1', 'operator HIGH', 'counter *', 'number 2']],
    // a radix letter and a quote with no digit of its base behind: a name, then a literal
    ["\tLD\tA,#Z'12", ['mnemonic LD', 'operand A', 'operand #', "literal '1", 'number 2']],
    ["\tLD\tA,#Q'9", ['mnemonic LD', 'operand A', 'operand #', "literal '9"]],
    ["X\tEQU\tH'G1", ['label X', 'directive EQU', "literal 'G", 'number 1']],
    // a number ends with its radix letter
    ['X\tEQU\t0FFHAND 0FH', ['label X', 'directive EQU', 'number 0FFH', 'operator AND', 'number 0FH']],
    ['\tORG\t0FFHAND 0FH', ['directive ORG', 'number 0FFH', 'operator AND']],
    ['\tDATA\t0ABH0CDH', ['directive DATA', 'number 0ABH', 'number 0CDH']],
    ['X\tEQU\t12H3+0A2Q', ['label X', 'directive EQU', 'number 12H', 'number 3', 'number 0A2Q']],
    ["MSG:\tDATA\t1,'a;b' ; c", ['label MSG:', 'directive DATA', 'number 1', "literal 'a;b'", 'comment ; c']],
    // nothing after a fault is read, nor the operand TESTP drops
    ['LOOP LD A,1 ; x', []],
    ['\tTESTP\tCF', ['mnemonic TESTP']],
  ];
  const found = coloured(tlcs42, cases.map(([line]) => line));
  cases.forEach(([line, tokens], i) => assert.deepEqual(found[i], tokens, JSON.stringify(line)));
});

test('the columns are the editor\'s, past characters of two units and up to the longest line read', () => {
  const smile = '\u{1F600}';
  const lines = [`X:\tLD\tA,#'${smile[0]}' ; ${smile}`, '\tNOP\t;' + 'c'.repeat(300), `; ${smile}${smile}`, `\u0100X EQU 1`];
  const [first, long, comment, foreign] = tokensOf(tlcs42, StringStream, lines).map((tokens) => tokens.filter((t) => t.kind));
  assert.deepEqual(first.map((t) => [t.kind, t.text]), [['label', 'X:'], ['mnemonic', 'LD'], ['operand', 'A'], ['operand', '#'],
    ['literal', `'${smile[0]}'`], ['comment', `; ${smile}`]]);
  // Of a longer line the first 254 characters are read.
  assert.deepEqual(long.map((t) => [t.kind, t.at, t.text.length]), [['mnemonic', 1, 3], ['comment', 5, 249]]);
  assert.equal(comment[0].text, lines[2]);
  // A character without a Latin-1 byte is read as a ?, which starts no name.
  assert.deepEqual(foreign, []);
});

test('nothing after a Ctrl-Z is coloured, in its line or after it', () => {
  const found = coloured(tlcs42, ['\tNOP', '\tLD\tA,1\x1a\tNOP', '', '\tNOP', '\tNOP']);
  assert.deepEqual(found, [['mnemonic NOP'], ['mnemonic LD', 'operand A', 'number 1'], [], [], []]);
});

test('the output is coloured by the CALM reader, its marker lines in the translator\'s form', () => {
  const lead = description.markerLead;
  const cases = [
    ['X:\tMOVE\t{HL},A ; load', ['label X:', 'mnemonic MOVE', 'operand {HL}', 'operand A', 'comment ; load']],
    ['\tMOVEL\t{D}+DATA,A', ['mnemonic MOVEL', 'operand {D}+DATA', 'operand A']],
    ['PORT\t=\t16\'FF.AND. 16\'F', ['label PORT', 'directive =', "number 16'FF", 'operator .AND.', "number 16'F"]],
    ['C\t==\t( X) .SR. 8', ['label C', 'directive ==', 'operator (', 'operator )', 'operator .SR.', 'number 8']],
    ['\tJUMP,CS\tLOOP', ['mnemonic JUMP,CS']],
    ['\t.DATA.8\t"A",2\'101', ['directive .DATA.8', 'literal "A"', "number 2'101"]],
    ['\t.ASCII\t"say ""hi"""', ['directive .ASCII', 'literal "say ""hi"""']],
    ['\tMOVE\t$3,A', ['mnemonic MOVE', 'operand $', 'number 3', 'operand A']],
    ['\t.PROC\tTLCS42', ['directive .PROC']],
    [`\t  \t ${lead}42`, [`marker \t  \t ${lead}42`]],
    [`${lead}42`, [`marker ${lead}42`]],
    // a DATA list's line repeated in front of its caret
    [`${lead}\t  \t ${lead}46`, [`marker ${lead}\t  \t ${lead}46`]],
  ];
  const found = coloured(calm, cases.map(([line]) => line));
  cases.forEach(([line, tokens], i) => assert.deepEqual(found[i], tokens, JSON.stringify(line)));
});

test('page.css colours every kind of token the translator tells, and no other', () => {
  const css = fs.readFileSync(path.join(root, 'web', 'page.css'), 'utf8');
  const kinds = (pattern) => Array.from(new Set(Array.from(css.matchAll(pattern), (found) => found[1]))).sort();
  const told = [...description.tokenKinds].sort();
  assert.deepEqual(kinds(/--tk-([a-z]+)\s*:/g), told, 'the colours --tk-KIND');
  assert.deepEqual(kinds(/\.tk-([a-z]+)\s*\{/g), told, 'the classes .tk-KIND');
});
