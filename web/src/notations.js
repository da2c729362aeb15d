// The colours of the two notations: a line-by-line reader for TLCS-42 and one
// for CALM, each naming the kind of every token (label, mnemonic, directive,
// operand, number, literal, operator, location counter, comment; in CALM
// also the marker lines). The names they know come from the translator's own
// tables (translator.js's vocabulary()), and so do the characters a name
// starts with and goes on with, the digits and the blanks (its character
// classes); the colours of the kinds are CSS variables, --tk-KIND, in
// page.css.
import { StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { Tag, tagHighlighter } from '@lezer/highlight';

export const TOKEN_KINDS = ['label', 'mnemonic', 'directive', 'operand', 'number', 'literal', 'operator',
  'counter', 'comment', 'marker'];

const tags = Object.fromEntries(TOKEN_KINDS.map((kind) => [kind, Tag.define()]));

// Each kind gets the class tk-KIND.
export const tokenColours = syntaxHighlighting(
  tagHighlighter(TOKEN_KINDS.map((kind) => ({ tag: tags[kind], class: 'tk-' + kind }))));

const CTRL_Z = '\x1a'; // ends the input: the translator reads nothing after it

// The patterns of a line made from the translator's character classes
// ({ first, later, digit, blank }, each a string of its characters): inside
// [] of a pattern, each character written as \xNN.
function lexicon(classes) {
  const inClass = (chars) => Array.from(chars, (c) => '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0')).join('');
  const first = inClass(classes.first);
  const later = inClass(classes.later);
  const digit = inClass(classes.digit);
  const blank = inClass(classes.blank);
  return {
    name: new RegExp('^[' + first + '][' + later + ']*'), // a name
    later: new RegExp('^[' + later + ']'),                 // a character a name goes on with
    letter: new RegExp('^[' + first + ']$'),               // one character a name starts with
    digit: new RegExp('^[' + digit + ']'),
    alphanumeric: new RegExp('^[' + digit + first + ']'),
    number: new RegExp('^[' + digit + '][' + digit + first + ']*'),
    radixNumber: new RegExp('^[' + digit + "]+'[" + digit + first + ']+'),
    hexDigits: new RegExp("^'[" + digit + 'A-Fa-f]+'),     // behind the radix letter: H'FF
    blanks: new RegExp('^[' + blank + ']+'),
    blanksThenWord: (words) => new RegExp('^[' + blank + ']*(?:' + words + ')'),
    marker: new RegExp('^[' + blank + ']*\\^ [' + digit + ']+$'),
    mnemonic: new RegExp('^[' + first + '][' + digit + first + ']*(?:,[' + first + ']+)?'),
    dotDirective: new RegExp('^\\.[' + digit + first + ']+(?:\\.[' + digit + first + ']+)*'),
    dotOperator: new RegExp('^\\.[' + first + ']+\\.'),
  };
}

// Before a Ctrl-Z: the rest of a line up to it.
function skipToCtrlZ(stream, state) {
  if (!stream.match(/^[^\x1a]+/)) stream.next();
  if (stream.peek() === CTRL_Z) state.ended = true;
}

// What follows the cursor after blanks, without moving it.
function nextWord(stream, lex) {
  const rest = stream.string.slice(stream.pos).replace(lex.blanks, '');
  const word = lex.name.exec(rest);
  return word ? word[0].toUpperCase() : '';
}

// What a part of a line's reader gives when it took no token: the next part reads on.
const READ_ON = undefined;

// The names a TLCS-42 line is read with: the translator's vocabularies as
// sets of names (words), and the patterns of the lexicon (lex).
function tlcs42Names(words, lex) {
  const set = (kind) => new Set((words[kind] || []).map(([name]) => name));
  const operands = set('operand');
  // The operand names that are no names, such as @HL: each taken whole.
  const signed = Array.from(operands).filter((name) => !lex.name.test(name)).sort((a, b) => b.length - a.length);
  return {
    mnemonics: set('mnemonic'), directives: set('directive'), assignments: set('assignment'), operands,
    prefixes: set('prefix'), operators: set('operator'), radixNames: set('radix'),
    signed, longestSigned: signed.length > 0 ? signed[0].length : 0, operandEnd: lex.blanksThenWord('[,;]|$'),
  };
}

// A prefix stands right in front of its operand (next: the character behind
// it): no blank, comma or semicolon behind it.
const prefixed = (next, lex) => next !== '' && !lex.blanks.test(next) && next !== ',' && next !== ';';

// A quote in the operand field: an item of a DATA list that starts with a
// quote is a text, up to the next; in an expression, the quote, one
// character and the closing quote if there is one.
function quoted(stream, state) {
  stream.next();
  if (state.statement === 'DATA' && state.item) {
    stream.match(/^[^'\x1a]*'?/);
  } else {
    if (!stream.eol() && stream.peek() !== CTRL_Z) stream.next();
    stream.eat("'");
  }
}

// A word of the operand field, or a character that is none (atCursor: the
// character at the cursor): { kind, ends } as operandToken tells them.
function operandWord(stream, state, atCursor, names, lex) {
  // Only as far as the longest such name reaches, and only where no name starts.
  const rest = lex.letter.test(atCursor) ? '' : stream.string.substr(stream.pos, names.longestSigned + 1).toUpperCase();
  const sign = names.signed.find((name) => rest.startsWith(name) && !lex.later.test(rest.slice(name.length)));
  let word;
  if (sign) {
    word = [stream.string.substr(stream.pos, sign.length)];
    stream.pos += sign.length;
  } else {
    word = stream.match(lex.name);
  }
  if (!word) {
    stream.next();
    return { kind: null, ends: atCursor === ')' };
  }
  const upper = word[0].toUpperCase();
  // A register or memory name is a whole operand; a word operator stands
  // inside an expression.
  const whole = names.operandEnd.test(stream.string.slice(stream.pos));
  if (lex.letter.test(upper) && stream.match(lex.hexDigits)) return { kind: 'number', ends: true }; // H'FF, X'1F, B'101
  if (whole && names.operands.has(upper)) return { kind: 'operand', ends: true };
  if (state.statement === 'BASE' && names.radixNames.has(upper)) return { kind: 'operand', ends: true };
  if (names.operators.has(upper)) return { kind: 'operator', ends: false };
  return { kind: null, ends: true };
}

// A token of the operand field. state.operand: the token just read ends an
// operand (a name, a number, a literal, a closing parenthesis), so that an
// asterisk behind it multiplies instead of standing for the location
// counter. state.item: an operand (an item of a list) starts here.
function operandToken(stream, state, names, lex) {
  const c = stream.peek();
  let kind;
  let ends = true;
  if (c === "'") {
    quoted(stream, state);
    kind = 'literal';
  } else if (lex.digit.test(c)) {
    stream.match(lex.number);
    kind = 'number';
  } else if (names.prefixes.has(c) && prefixed(stream.string.charAt(stream.pos + 1), lex)) {
    stream.next();
    kind = 'operand';
    ends = false;
  } else if (c === '*') {
    stream.next();
    ends = !state.operand && !lex.alphanumeric.test(stream.string.slice(stream.pos));
    kind = ends ? 'counter' : 'operator';
  } else {
    ({ kind, ends } = operandWord(stream, state, c, names, lex));
  }
  state.operand = ends;
  state.item = c === ',';
  return kind;
}

// The label and the mnemonic or directive of a TLCS-42 line.
function statementToken(stream, state, names, lex) {
  const word = stream.match(lex.name);
  if (!word) {
    state.field = 2;
    return operandToken(stream, state, names, lex);
  }
  const upper = word[0].toUpperCase();
  if (state.field === 0 && stream.eat(':')) {
    state.field = 1;
    return 'label';
  }
  if (state.field === 0 && names.assignments.has(nextWord(stream, lex))) {
    state.field = 1;
    state.named = true;
    return 'label';
  }
  state.field = 2;
  state.statement = upper;
  if (state.named && names.assignments.has(upper)) return 'directive';
  if (names.mnemonics.has(upper)) return 'mnemonic';
  if (names.directives.has(upper)) return 'directive';
  return null;
}

// A TLCS-42 line's reader at the start of a line.
function startOfLine(state) {
  state.field = 0;
  state.named = false;
  state.statement = '';
  state.operand = false;
  state.item = true;
}

// TLCS-42. Fields: an optional label (a colon behind it, or EQU or SET as
// the next word; blanks may stand before it), the mnemonic or directive,
// the operands, the comment.
function tlcs42(words, lex) {
  const names = tlcs42Names(words, lex);
  return StreamLanguage.define({
    name: 'tlcs42',
    startState: () => ({ ended: false, field: 0, named: false, statement: '', operand: false, item: true }),
    token(stream, state) {
      if (stream.sol()) startOfLine(state);
      if (state.ended) {
        stream.skipToEnd();
        return null;
      }
      if (stream.peek() === CTRL_Z) {
        state.ended = true;
        stream.skipToEnd();
        return null;
      }
      if (stream.match(lex.blanks)) return null; // a label may follow blanks too
      if (stream.peek() === ';') {
        skipToCtrlZ(stream, state);
        return 'comment';
      }
      if (state.field <= 1) return statementToken(stream, state, names, lex);
      return operandToken(stream, state, names, lex);
    },
    tokenTable: tags,
  });
}

// The names a CALM line is read with, as the translator writes them (words:
// its vocabularies).
function calmNames(words) {
  const mnemonics = new Set();
  for (const [name, written] of words.mnemonic || []) mnemonics.add(written || name);
  const operandForms = new Set();
  for (const [, written] of words.operand || []) operandForms.add(written);
  const operators = new Set();
  for (const [, written] of words.operator || []) if (written) operators.add(written);
  return {
    mnemonics, operators,
    assignments: new Set((words.assignment || []).map(([, written]) => written)),
    prefixes: new Set((words.prefix || []).map(([, written]) => written)),
    // The longest forms first, so that {D}+DATA is one operand, not {D} and a sum.
    forms: Array.from(operandForms).sort((a, b) => b.length - a.length),
  };
}

// The label, the assignment, the dot directive or the mnemonic of a CALM
// line; READ_ON when none stands there. assignedAfter: the pattern of an =
// behind a name.
function calmStatementToken(stream, state, names, lex, assignedAfter) {
  if (state.field === 0) {
    const label = stream.match(lex.name);
    if (label) {
      if (stream.eat(':') || assignedAfter.test(stream.string.slice(stream.pos))) {
        state.field = 1;
        return 'label';
      }
      stream.backUp(label[0].length);
    }
  }
  state.field = 2;
  const assignment = stream.match(/^=+/);
  if (assignment) return names.assignments.has(assignment[0]) ? 'directive' : 'operator';
  if (stream.match(lex.dotDirective)) return 'directive';
  const word = stream.match(lex.mnemonic);
  if (!word) return READ_ON;
  if (names.mnemonics.has(word[0].toUpperCase())) return 'mnemonic';
  const comma = word[0].indexOf(',');
  if (comma > 0) {
    stream.backUp(word[0].length - comma);
    if (names.mnemonics.has(word[0].slice(0, comma).toUpperCase())) return 'mnemonic';
  }
  return null;
}

// A token of a CALM line's operands: an operand form, a prefix, a number, a
// string, an operator.
function calmOperandToken(stream, names, lex) {
  const rest = stream.string.slice(stream.pos);
  for (const form of names.forms) {
    if (rest.startsWith(form) && !lex.later.test(rest.slice(form.length)) &&
        (stream.pos === 0 || !lex.later.test(stream.string[stream.pos - 1]))) {
      stream.pos += form.length;
      return 'operand';
    }
  }
  const c = stream.peek();
  if (names.prefixes.has(c)) {
    stream.next();
    return 'operand';
  }
  if (stream.match(lex.radixNumber) || stream.match(lex.number)) return 'number';
  if (c === '"') {
    stream.next();
    stream.match(/^(?:[^"]|"")*"?/);
    return 'literal';
  }
  const dotted = stream.match(lex.dotOperator);
  if (dotted) {
    if (names.operators.has(dotted[0].toUpperCase())) return 'operator';
    stream.backUp(dotted[0].length);
  }
  if (stream.match(lex.name)) return null;
  stream.next();
  return /[-+*/^!:()<>=]/.test(c) ? 'operator' : null;
}

// CALM, as the translator writes it: labels, mnemonics (with a condition
// behind a comma), dot directives and = or ==, operand forms, numbers with
// their radix in front (16'FF), strings, operators, comments and the marker
// lines of faults ("^ 42" under the column).
function calm(words, lex) {
  const names = calmNames(words);
  const assignedAfter = lex.blanksThenWord('=');
  return StreamLanguage.define({
    name: 'calm',
    startState: () => ({ field: 0 }),
    token(stream, state) {
      if (stream.sol()) {
        state.field = 0;
        if (stream.match(lex.marker)) return 'marker';
      }
      if (stream.match(lex.blanks)) return null; // a label may follow blanks too
      if (stream.peek() === ';') {
        stream.skipToEnd();
        return 'comment';
      }
      if (state.field <= 1) {
        const kind = calmStatementToken(stream, state, names, lex, assignedAfter);
        if (kind !== READ_ON) return kind;
      }
      return calmOperandToken(stream, names, lex);
    },
    tokenTable: tags,
  });
}

// The two languages, made from the translator's vocabularies and its
// character classes.
export function notations(words, classes) {
  const lex = lexicon(classes);
  return { tlcs42: tlcs42(words, lex), calm: calm(words, lex) };
}
