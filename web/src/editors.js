// The two panes as CodeMirror views: the source, editable, and the output,
// read-only. Here are their keys, the look of the code they show and what
// both share: line numbers, the colours of the notation, search and replace
// (Ctrl+F), go to line (Ctrl+Alt+G), undo (Ctrl+Z, Ctrl+Y), several
// selections (Ctrl+click, Ctrl+D), control bytes shown visibly. The page's
// own layers (tints, lit lines, fault marks) come in through `extra`.
import { EditorState, Prec, RangeSetBuilder, StateEffect } from '@codemirror/state';
import {
  EditorView, Decoration, ViewPlugin, keymap, lineNumbers, drawSelection, rectangularSelection, crosshairCursor,
} from '@codemirror/view';
import {
  defaultKeymap, history, historyKeymap, insertNewline, cursorDocStart, cursorDocEnd,
} from '@codemirror/commands';
import { search, searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { syntaxTree } from '@codemirror/language';
import { highlightTree } from '@lezer/highlight';
import { tokenHighlighter } from './notations.js';
import { unicodeName } from './bytes.js';
import { controlPicture } from './names.js';
import { selectedText } from './look.js';
import { tabWidthExtension, wrapExtension } from './settings.js';

// Tab types a TAB, as the sources put TABs between fields. Esc, then Tab
// within two seconds, moves the focus on: the editor's own escape.
const typeTab = (view) => {
  if (view.state.readOnly) return false;
  view.dispatch(view.state.replaceSelection('\t'), { scrollIntoView: true, userEvent: 'input.type' });
  return true;
};

// A byte the source may hold that has no glyph of its own is shown as a
// mark (NUL, Ctrl-Z, the other control bytes, 0x7F-0x9F, the no-break
// space and the soft hyphen), its number as title; so is a character that
// has no Latin-1 byte, which is translated as '?', named as U+XXXX.
const SPECIAL = /[\u0000-\u0008\u000b-\u001f\u007f-\u009f\u00a0\u00ad]|[^\u0000-\u00ff]/gu;
const NAMES = { 0: 'null', 7: 'bell', 8: 'backspace', 11: 'vertical tab', 27: 'escape' };

// A mark is a span around the characters themselves, drawn as their
// pictures (page.css shows data-shown in their place): one element for a
// run of one character, and the text stays the file's, to select and copy.
// Marked are the lines in view, and of a long line the columns in view and
// WINDOW more each side, marked anew as the pane scrolls sideways: a binary
// file or a line of 100,000 characters costs no more than a screenful.
const WINDOW = 120;
const markCache = new Map(); // by character and length of the run
function markOf(code, count) {
  const key = code * 65536 + count;
  let mark = markCache.get(key);
  if (!mark) {
    if (markCache.size > 4096) markCache.clear();
    const title = code > 0xff
      ? unicodeName(code) + ' has no Latin-1 byte: translated as ' + (code > 0xffff ? '??' : '?')
      : 'Control character ' + (NAMES[code] || '0x' + code.toString(16));
    const picture = code < 0x20 ? controlPicture(code) : '\u2022';
    mark = Decoration.mark({ class: 'cm-specialChar', attributes: { title, 'data-shown': picture.repeat(count) } });
    markCache.set(key, mark);
  }
  return mark;
}

const rewindow = StateEffect.define(); // the pane scrolled sideways past the columns marked

// The columns marked: [first, last] offsets in a line. A TAB takes a column
// or more, so an offset is never more than its column, nor less than its
// column over the TAB width. Wrapped, a line shows all its columns: the
// editor draws only the rows near the view.
function windowOf(view) {
  if (view.lineWrapping) return [0, Infinity];
  const width = view.defaultCharacterWidth || 8;
  const { scrollLeft, clientWidth } = view.scrollDOM;
  const first = Math.floor(scrollLeft / width / view.state.tabSize) - WINDOW;
  return [Math.max(0, first), Math.ceil((scrollLeft + clientWidth) / width) + WINDOW];
}

// The parts of the lines in view that are marked: each line's columns
// first..last, as [from, to) offsets in the document.
function* windowedRanges(view, [first, last]) {
  const { doc } = view.state;
  for (const range of view.visibleRanges) {
    for (let at = range.from; at <= range.to;) {
      const line = doc.lineAt(at);
      const from = Math.max(at, line.from + first);
      const to = Math.min(range.to, line.to, line.from + last);
      if (from < to) yield [from, to];
      at = line.to + 1;
    }
  }
}

const scrolledSideways = (update) => update.transactions.some((tr) => tr.effects.some((effect) => effect.is(rewindow)));

function specialMarks(view, columns) {
  const builder = new RangeSetBuilder();
  const { doc } = view.state;
  for (const [from, to] of windowedRanges(view, columns)) {
    const text = doc.sliceString(from, to);
    SPECIAL.lastIndex = 0;
    for (let found = SPECIAL.exec(text); found; found = SPECIAL.exec(text)) {
      const code = found[0].codePointAt(0);
      let end = found.index + found[0].length;
      let count = 1;
      while (text.startsWith(found[0], end)) {
        end += found[0].length;
        ++count;
      }
      builder.add(from + found.index, from + end, markOf(code, count));
      SPECIAL.lastIndex = end;
    }
  }
  return builder.finish();
}

const specialChars = ViewPlugin.fromClass(class {
  constructor(view) {
    this.window = windowOf(view);
    this.decorations = specialMarks(view, this.window);
    this.onScroll = () => {
      const [first, last] = windowOf(view);
      if (Math.abs(first - this.window[0]) > WINDOW / 2 || Math.abs(last - this.window[1]) > WINDOW / 2) {
        requestAnimationFrame(() => view.dispatch({ effects: rewindow.of(null) }));
      }
    };
    view.scrollDOM.addEventListener('scroll', this.onScroll);
    this.view = view;
  }
  update(update) {
    if (update.docChanged || update.viewportChanged || update.geometryChanged || scrolledSideways(update)) {
      this.window = windowOf(update.view);
      this.decorations = specialMarks(update.view, this.window);
    }
  }
  destroy() { this.view.scrollDOM.removeEventListener('scroll', this.onScroll); }
}, { decorations: (plugin) => plugin.decorations });

// The colours of the tokens, as the notations' highlighter gives them, drawn
// for the same columns as the marks: the editor draws 2,000 columns each
// side of the view of a long line, and a line of 100,000 characters of
// short tokens would cost a thousand elements or more in each line in view.
// The classes come from the notation's highlighter, which nothing else draws.
const tokenMarks = new Map(); // by class

function colourMarks(view, columns) {
  const builder = new RangeSetBuilder();
  const highlighter = view.state.facet(tokenHighlighter);
  if (!highlighter) return builder.finish();
  const tree = syntaxTree(view.state);
  for (const [from, to] of windowedRanges(view, columns)) {
    highlightTree(tree, highlighter, (start, end, style) => {
      let mark = tokenMarks.get(style);
      if (!mark) tokenMarks.set(style, mark = Decoration.mark({ class: style }));
      builder.add(start, end, mark);
    }, from, to);
  }
  return builder.finish();
}

// Above the other marks, as the editor's own highlighter stands.
const windowedColours = Prec.high(ViewPlugin.fromClass(class {
  constructor(view) {
    this.tree = syntaxTree(view.state);
    this.decorations = colourMarks(view, windowOf(view));
  }
  update(update) {
    const tree = syntaxTree(update.state);
    if (tree !== this.tree || update.docChanged || update.viewportChanged || update.geometryChanged || scrolledSideways(update)) {
      this.tree = tree;
      this.decorations = colourMarks(update.view, windowOf(update.view));
    }
  }
}, { decorations: (plugin) => plugin.decorations }));

function shared(language, labelledBy, describedBy) {
  return [
    lineNumbers(),
    specialChars,
    drawSelection(),
    selectedText,
    rectangularSelection(),
    crosshairCursor(),
    EditorState.allowMultipleSelections.of(true),
    tabWidthExtension(),
    wrapExtension(),
    search({ top: true }),
    highlightSelectionMatches(),
    language, // with the highlighter of its colours
    windowedColours,
    // The text is reached by Tab as an editable element always is; said so
    // in its attributes too, so that checkers that only count tabindex
    // see that a pane scrolled sideways by a long line can be reached.
    EditorView.contentAttributes.of({
      tabindex: '0',
      'aria-labelledby': labelledBy, 'aria-describedby': describedBy,
      spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off', translate: 'no',
    }),
  ];
}

const emptyView = (parent, extensions) => new EditorView({ parent, state: EditorState.create({ doc: '', extensions }) });

// The source: the TLCS-42 text, editable, with its own history of changes.
// onUpdate(update) hears every update: a change of the text, a move of the
// selection, a change of focus.
// These are the extensions of its state; each file of the project has a
// state of its own, made with them, and so a history of its own.
export function sourceExtensions({ language, extra, onUpdate }) {
  return [
    shared(language, 'source-title', 'panes-help'),
    history(),
    keymap.of([
      { key: 'Tab', run: typeTab },
      { key: 'Enter', run: insertNewline }, // no indent carried over: fields start where typed
      ...searchKeymap, ...historyKeymap, ...defaultKeymap,
    ]),
    extra,
    EditorView.updateListener.of(onUpdate),
  ];
}

// The output: the CALM text as the file holds it, line ends CR LF (so a
// copied part keeps them), read-only but focusable, searchable and
// selectable. Home and End go to its first and last line; keys come first.
export function createOutputView({ parent, language, extra, keys }) {
  return emptyView(parent, [
    shared(language, 'output-title', 'panes-help'),
    EditorState.readOnly.of(true),
    EditorState.lineSeparator.of('\r\n'),
    keymap.of([
      ...keys,
      { key: 'Home', run: cursorDocStart },
      { key: 'End', run: cursorDocEnd },
      ...searchKeymap, ...defaultKeymap,
    ]),
    extra,
  ]);
}
