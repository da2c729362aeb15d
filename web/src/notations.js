// The colours of the two notations: a line-by-line reader for TLCS-42 and one
// for CALM, each naming the kind of every token (label, mnemonic, directive,
// operand, number, literal, operator, location counter, comment; in CALM
// also the marker lines). The names they know come from the translator's own
// tables (translator.js's vocabulary()); the colours of the kinds are CSS
// variables, --tk-KIND, in page.css.
import { StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { Tag, tagHighlighter } from '@lezer/highlight';

export const TOKEN_KINDS = ['label', 'mnemonic', 'directive', 'operand', 'number', 'literal', 'operator',
  'counter', 'comment', 'marker'];

const tags = Object.fromEntries(TOKEN_KINDS.map((kind) => [kind, Tag.define()]));

// Each kind gets the class tk-KIND.
export const tokenColours = syntaxHighlighting(
  tagHighlighter(TOKEN_KINDS.map((kind) => ({ tag: tags[kind], class: 'tk-' + kind }))));

const CTRL_Z = '\x1a'; // ends the input: the translator reads nothing after it
const IDENT = /^[A-Za-z_?@$][A-Za-z0-9_?@$]*/;
const BLANKS = /^[ \t]*/;

// Before a Ctrl-Z: the rest of a line up to it.
function skipToCtrlZ(stream, state) {
  if (!stream.match(/^[^\x1a]+/)) stream.next();
  if (stream.peek() === CTRL_Z) state.ended = true;
}

// What follows the cursor after blanks, without moving it.
function nextWord(stream) {
  const rest = stream.string.slice(stream.pos).replace(BLANKS, '');
  const word = IDENT.exec(rest);
  return word ? word[0].toUpperCase() : '';
}

// TLCS-42. Fields: an optional label (a colon behind it, or EQU or SET as
// the next word), the mnemonic or directive, the operands, the comment.
function tlcs42(words) {
  const set = (kind) => new Set((words[kind] || []).map(([name]) => name));
  const mnemonics = set('mnemonic');
  const directives = set('directive');
  const assignments = set('assignment');
  const operands = set('operand');
  const prefixes = set('prefix');
  const operators = set('operator');
  const radixNames = set('radix');
  const startState = () => ({ ended: false, field: 0, named: false, statement: '', operand: false });

  // A token of the operand field. state.operand: the token just read ends an
  // operand (a name, a number, a literal, a closing parenthesis), so that an
  // asterisk behind it multiplies instead of standing for the location counter.
  function operandToken(stream, state) {
    const c = stream.peek();
    let kind = null;
    let ends = true;
    if (c === "'") {
      stream.next();
      stream.match(/^[^'\x1a]*'?/);
      kind = 'literal';
    } else if (/[0-9]/.test(c)) {
      stream.match(/^[0-9][0-9A-Za-z]*/);
      kind = 'number';
    } else if (prefixes.has(c) && /^[^\s,;]/.test(stream.string.slice(stream.pos + 1))) {
      stream.next();
      kind = 'operand';
      ends = false;
    } else if (c === '*') {
      stream.next();
      ends = !state.operand && !/^[A-Za-z0-9]/.test(stream.string.slice(stream.pos));
      kind = ends ? 'counter' : 'operator';
    } else {
      const word = stream.match(/^@?[A-Za-z_?$][A-Za-z0-9_?@$]*/);
      if (word) {
        const upper = word[0].toUpperCase();
        // A register or memory name is a whole operand; a word operator
        // stands inside an expression.
        const whole = /^[ \t]*(?:[,;]|$)/.test(stream.string.slice(stream.pos));
        if (/^[A-Za-z]$/.test(upper) && stream.match(/^'[0-9A-Fa-f]+/)) kind = 'number'; // H'FF, X'1F, B'101
        else if (whole && operands.has(upper)) kind = 'operand';
        else if (state.statement === 'BASE' && radixNames.has(upper)) kind = 'operand';
        else if (operators.has(upper)) {
          kind = 'operator';
          ends = false;
        }
      } else {
        stream.next();
        ends = c === ')';
      }
    }
    state.operand = ends;
    return kind;
  }

  return StreamLanguage.define({
    name: 'tlcs42',
    startState,
    token(stream, state) {
      if (stream.sol()) {
        state.field = 0;
        state.named = false;
        state.statement = '';
        state.operand = false;
      }
      if (state.ended) {
        stream.skipToEnd();
        return null;
      }
      if (stream.peek() === CTRL_Z) {
        state.ended = true;
        stream.skipToEnd();
        return null;
      }
      if (stream.eatSpace()) {
        if (state.field === 0) state.field = 1;
        return null;
      }
      if (stream.peek() === ';') {
        skipToCtrlZ(stream, state);
        return 'comment';
      }
      if (state.field <= 1) {
        const word = stream.match(IDENT);
        if (!word) {
          state.field = 2;
          return operandToken(stream, state);
        }
        const upper = word[0].toUpperCase();
        if (state.field === 0 && stream.eat(':')) {
          state.field = 1;
          return 'label';
        }
        if (state.field === 0 && assignments.has(nextWord(stream))) {
          state.field = 1;
          state.named = true;
          return 'label';
        }
        state.field = 2;
        state.statement = upper;
        if (state.named && assignments.has(upper)) return 'directive';
        if (mnemonics.has(upper)) return 'mnemonic';
        if (directives.has(upper)) return 'directive';
        return null;
      }
      return operandToken(stream, state);
    },
    tokenTable: tags,
  });
}

// CALM, as the translator writes it: labels, mnemonics (with a condition
// behind a comma), dot directives and = or ==, operand forms, numbers with
// their radix in front (16'FF), strings, operators, comments and the marker
// lines of faults ("^ 42" under the column).
function calm(words) {
  const mnemonics = new Set();
  for (const [name, written] of words.mnemonic || []) mnemonics.add(written || name);
  const assignments = new Set((words.assignment || []).map(([, written]) => written));
  const operandForms = new Set();
  for (const [, written] of words.operand || []) operandForms.add(written);
  const prefixes = new Set((words.prefix || []).map(([, written]) => written));
  const operators = new Set();
  for (const [, written] of words.operator || []) if (written) operators.add(written);
  // The longest forms first, so that {D}+DATA is one operand, not {D} and a sum.
  const forms = Array.from(operandForms).sort((a, b) => b.length - a.length);

  return StreamLanguage.define({
    name: 'calm',
    startState: () => ({ field: 0 }),
    token(stream, state) {
      if (stream.sol()) {
        state.field = 0;
        if (stream.match(/^[ \t]*\^ \d+$/)) return 'marker';
      }
      if (stream.eatSpace()) {
        if (state.field === 0) state.field = 1;
        return null;
      }
      if (stream.peek() === ';') {
        stream.skipToEnd();
        return 'comment';
      }
      if (state.field <= 1) {
        if (state.field === 0) {
          const label = stream.match(IDENT);
          if (label) {
            if (stream.eat(':')) {
              state.field = 1;
              return 'label';
            }
            if (/^[ \t]*=/.test(stream.string.slice(stream.pos))) {
              state.field = 1;
              return 'label';
            }
            stream.backUp(label[0].length);
          }
        }
        state.field = 2;
        const assignment = stream.match(/^=+/);
        if (assignment) return assignments.has(assignment[0]) ? 'directive' : 'operator';
        if (stream.match(/^\.[A-Za-z0-9]+(?:\.[A-Za-z0-9]+)*/)) return 'directive';
        const word = stream.match(/^[A-Za-z][A-Za-z0-9]*(?:,[A-Za-z]+)?/);
        if (word) {
          if (mnemonics.has(word[0].toUpperCase())) return 'mnemonic';
          const comma = word[0].indexOf(',');
          if (comma > 0) {
            stream.backUp(word[0].length - comma);
            if (mnemonics.has(word[0].slice(0, comma).toUpperCase())) return 'mnemonic';
          }
          return null;
        }
      }
      const rest = stream.string.slice(stream.pos);
      for (const form of forms) {
        if (rest.startsWith(form) && !/^[A-Za-z0-9_]/.test(rest.slice(form.length)) &&
            (stream.pos === 0 || !/[A-Za-z0-9_]/.test(stream.string[stream.pos - 1]))) {
          stream.pos += form.length;
          return 'operand';
        }
      }
      const c = stream.peek();
      if (prefixes.has(c)) {
        stream.next();
        return 'operand';
      }
      if (stream.match(/^[0-9]+'[0-9A-Za-z]+/) || stream.match(/^[0-9][0-9A-Za-z]*/)) return 'number';
      if (c === '"') {
        stream.next();
        stream.match(/^(?:[^"]|"")*"?/);
        return 'literal';
      }
      const dotted = stream.match(/^\.[A-Za-z]+\./);
      if (dotted) {
        if (operators.has(dotted[0].toUpperCase())) return 'operator';
        stream.backUp(dotted[0].length);
      }
      if (stream.match(/^[A-Za-z_?@$][A-Za-z0-9_?@$]*/)) return null;
      stream.next();
      return /[-+*/^!:()<>=]/.test(c) ? 'operator' : null;
    },
    tokenTable: tags,
  });
}

// The two languages, made from the translator's vocabularies.
export function notations(words) {
  return { tlcs42: tlcs42(words), calm: calm(words) };
}
