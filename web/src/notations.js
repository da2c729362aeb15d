// The colours of the two notations, each naming the kind of every token
// (label, mnemonic, directive, operand, number, literal, operator, location
// counter, comment; in CALM also the marker lines). The translator reads
// the TLCS-42 source itself: a line's tokens are those its translation
// takes in (lineTokens), and this file has no rule of its own for them.
// CALM, which only the page reads, has its own reader here, made from the
// translator's vocabularies and its character classes. The kinds are the
// translator's (description.tokenKinds); the colour of each is a CSS
// variable, --tk-KIND, in page.css, which the page's build holds to them.
import { Facet } from '@codemirror/state';
import { StreamLanguage } from '@codemirror/language';
import { Tag, tagHighlighter } from '@lezer/highlight';
import { CTRL_Z } from './bytes.js';

// The patterns of a CALM line made from the translator's character classes
// ({ first, later, digit, blank }, each a string of its characters) and
// what a marker line starts with (lead): inside [] of a pattern, each
// character written as \xNN.
function lexicon(classes, lead) {
  const inClass = (chars) => Array.from(chars, (c) => '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0')).join('');
  const first = inClass(classes.first);
  const later = inClass(classes.later);
  const digit = inClass(classes.digit);
  const blank = inClass(classes.blank);
  const marker = lead.replace(/[\^$\\.*+?()[\]{}|]/g, '\\$&');
  return {
    name: new RegExp('^[' + first + '][' + later + ']*'), // a name
    later: new RegExp('^[' + later + ']'),                 // a character a name goes on with
    number: new RegExp('^[' + digit + '][' + digit + first + ']*'),
    radixNumber: new RegExp('^[' + digit + "]+'[" + digit + first + ']+'),
    blanks: new RegExp('^[' + blank + ']+'),
    blanksThenWord: (words) => new RegExp('^[' + blank + ']*(?:' + words + ')'),
    // The caret under a faulty line, with its number; behind a marker of
    // its own when the line it points into was repeated (a DATA list's).
    marker: new RegExp('^(?:' + marker + ')?[' + blank + ']*' + marker + '[' + digit + ']+$'),
    mnemonic: new RegExp('^[' + first + '][' + digit + first + ']*(?:,[' + first + ']+)?'),
    dotDirective: new RegExp('^\\.[' + digit + first + ']+(?:\\.[' + digit + first + ']+)*'),
    dotOperator: new RegExp('^\\.[' + first + ']+\\.'),
  };
}

// TLCS-42, as the translator reads each line (lineTokens(text) gives its
// tokens, { from, to, kind }). A Ctrl-Z ends the input: the text in front
// of it is read, nothing after it.
function tlcs42(tags, lineTokens) {
  return StreamLanguage.define({
    name: 'tlcs42',
    startState: () => ({ ended: false, tokens: [], next: 0 }),
    token(stream, state) {
      if (stream.sol()) {
        const end = state.ended ? 0 : stream.string.indexOf(CTRL_Z);
        state.tokens = state.ended ? [] : lineTokens(end < 0 ? stream.string : stream.string.slice(0, end));
        state.next = 0;
        state.ended ||= end >= 0;
      }
      const token = state.tokens[state.next];
      if (!token) {
        stream.skipToEnd();
        return null;
      }
      if (stream.pos < token.from) {
        stream.pos = token.from;
        return null;
      }
      stream.pos = token.to;
      state.next++;
      return token.kind;
    },
    tokenTable: tags,
  });
}

// What a part of a line's reader gives when it took no token: the next part reads on.
const READ_ON = undefined;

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
function calm(tags, words, lex) {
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

// The highlighter that gives each kind of token its class, tk-KIND: the
// editors draw its colours for the columns in view of a line (editors.js),
// not for every column the editor draws.
export const tokenHighlighter = Facet.define({ combine: (values) => values[0] || null });

// The two notations, each with the colours of its kinds, made from what the
// translator tells of itself (startTranslator's description: its kinds of
// token, vocabularies, character classes and the form of a marker line) and
// from its reading of a source line (lineTokens).
export function notations(description, lineTokens) {
  const { tokenKinds, vocabulary, classes, markerLead } = description;
  const tags = Object.fromEntries(tokenKinds.map((kind) => [kind, Tag.define()]));
  // Each kind gets the class tk-KIND.
  const colours = tokenHighlighter.of(tagHighlighter(tokenKinds.map((kind) => ({ tag: tags[kind], class: 'tk-' + kind }))));
  const lex = lexicon(classes, markerLead);
  return { tlcs42: [tlcs42(tags, lineTokens), colours], calm: [calm(tags, vocabulary, lex), colours] };
}
