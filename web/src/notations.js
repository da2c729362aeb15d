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

// TLCS-42. Fields: an optional label (a colon behind it, or EQU or SET as
// the next word; blanks may stand before it), the mnemonic or directive,
// the operands, the comment.
function tlcs42(words, lex) {
  const set = (kind) => new Set((words[kind] || []).map(([name]) => name));
  const mnemonics = set('mnemonic');
  const directives = set('directive');
  const assignments = set('assignment');
  const operands = set('operand');
  const prefixes = set('prefix');
  const operators = set('operator');
  const radixNames = set('radix');
  // The operand names that are no names, such as @HL: each taken whole.
  const signed = Array.from(operands).filter((name) => !lex.name.test(name)).sort((a, b) => b.length - a.length);
  const longestSigned = signed.length > 0 ? signed[0].length : 0;
  const operandEnd = lex.blanksThenWord('[,;]|$');
  // A prefix stands right in front of its operand: no blank, comma or semicolon behind it.
  const prefixed = (next) => next !== '' && !lex.blanks.test(next) && next !== ',' && next !== ';';
  const startState = () => ({ ended: false, field: 0, named: false, statement: '', operand: false, item: true });

  // A token of the operand field. state.operand: the token just read ends an
  // operand (a name, a number, a literal, a closing parenthesis), so that an
  // asterisk behind it multiplies instead of standing for the location
  // counter. state.item: an operand (an item of a list) starts here.
  function operandToken(stream, state) {
    const c = stream.peek();
    let kind = null;
    let ends = true;
    if (c === "'") {
      stream.next();
      if (state.statement === 'DATA' && state.item) {
        stream.match(/^[^'\x1a]*'?/); // an item of a DATA list that starts with a quote: a text, up to the next
      } else {
        // A character in an expression: the quote, one character, the closing quote if there is one.
        if (!stream.eol() && stream.peek() !== CTRL_Z) stream.next();
        stream.eat("'");
      }
      kind = 'literal';
    } else if (lex.digit.test(c)) {
      stream.match(lex.number);
      kind = 'number';
    } else if (prefixes.has(c) && prefixed(stream.string.charAt(stream.pos + 1))) {
      stream.next();
      kind = 'operand';
      ends = false;
    } else if (c === '*') {
      stream.next();
      ends = !state.operand && !lex.alphanumeric.test(stream.string.slice(stream.pos));
      kind = ends ? 'counter' : 'operator';
    } else {
      // Only as far as the longest such name reaches, and only where no name starts.
      const rest = lex.letter.test(c) ? '' : stream.string.substr(stream.pos, longestSigned + 1).toUpperCase();
      const sign = signed.find((name) => rest.startsWith(name) && !lex.later.test(rest.slice(name.length)));
      let word;
      if (sign) {
        word = [stream.string.substr(stream.pos, sign.length)];
        stream.pos += sign.length;
      } else {
        word = stream.match(lex.name);
      }
      if (word) {
        const upper = word[0].toUpperCase();
        // A register or memory name is a whole operand; a word operator
        // stands inside an expression.
        const whole = operandEnd.test(stream.string.slice(stream.pos));
        if (lex.letter.test(upper) && stream.match(lex.hexDigits)) kind = 'number'; // H'FF, X'1F, B'101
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
    state.item = c === ',';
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
        state.item = true;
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
      if (stream.match(lex.blanks)) return null; // a label may follow blanks too
      if (stream.peek() === ';') {
        skipToCtrlZ(stream, state);
        return 'comment';
      }
      if (state.field <= 1) {
        const word = stream.match(lex.name);
        if (!word) {
          state.field = 2;
          return operandToken(stream, state);
        }
        const upper = word[0].toUpperCase();
        if (state.field === 0 && stream.eat(':')) {
          state.field = 1;
          return 'label';
        }
        if (state.field === 0 && assignments.has(nextWord(stream, lex))) {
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
function calm(words, lex) {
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
        if (state.field === 0) {
          const label = stream.match(lex.name);
          if (label) {
            if (stream.eat(':')) {
              state.field = 1;
              return 'label';
            }
            if (assignedAfter.test(stream.string.slice(stream.pos))) {
              state.field = 1;
              return 'label';
            }
            stream.backUp(label[0].length);
          }
        }
        state.field = 2;
        const assignment = stream.match(/^=+/);
        if (assignment) return assignments.has(assignment[0]) ? 'directive' : 'operator';
        if (stream.match(lex.dotDirective)) return 'directive';
        const word = stream.match(lex.mnemonic);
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
        if (rest.startsWith(form) && !lex.later.test(rest.slice(form.length)) &&
            (stream.pos === 0 || !lex.later.test(stream.string[stream.pos - 1]))) {
          stream.pos += form.length;
          return 'operand';
        }
      }
      const c = stream.peek();
      if (prefixes.has(c)) {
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
        if (operators.has(dotted[0].toUpperCase())) return 'operator';
        stream.backUp(dotted[0].length);
      }
      if (stream.match(lex.name)) return null;
      stream.next();
      return /[-+*/^!:()<>=]/.test(c) ? 'operator' : null;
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
