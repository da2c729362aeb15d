// The two panes as CodeMirror views: the source, editable, and the output,
// read-only. Here are their keys, the look of the code they show and what
// both share: line numbers, the colours of the notation, search and replace
// (Ctrl+F), go to line (Ctrl+Alt+G), undo (Ctrl+Z, Ctrl+Y), several
// selections (Ctrl+click, Ctrl+D), control bytes shown visibly. The page's
// own layers (tints, lit lines, fault marks) come in through `extra`.
import { EditorState } from '@codemirror/state';
import {
  EditorView, keymap, lineNumbers, drawSelection, highlightSpecialChars, rectangularSelection, crosshairCursor,
} from '@codemirror/view';
import {
  defaultKeymap, history, historyKeymap, insertNewline, cursorDocStart, cursorDocEnd,
} from '@codemirror/commands';
import { search, searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { tokenColours } from './notations.js';
import { unicodeName } from './bytes.js';
import { selectedText } from './look.js';
import { tabWidthExtension } from './settings.js';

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

function foreignMark(code, description, placeholder) {
  if (code <= 0xff) return null; // the editor's own mark
  const mark = document.createElement('span');
  mark.className = 'cm-specialChar';
  mark.textContent = placeholder;
  mark.title = unicodeName(code) + ' has no Latin-1 byte: translated as ' + (code > 0xffff ? '??' : '?');
  mark.setAttribute('aria-label', mark.title);
  return mark;
}

function shared(language, labelledBy, describedBy) {
  return [
    lineNumbers(),
    highlightSpecialChars({ specialChars: SPECIAL, render: foreignMark }),
    drawSelection(),
    selectedText,
    rectangularSelection(),
    crosshairCursor(),
    EditorState.allowMultipleSelections.of(true),
    tabWidthExtension(),
    search({ top: true }),
    highlightSelectionMatches(),
    language,
    tokenColours,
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

export const emptyView = (parent, extensions) => new EditorView({ parent, state: EditorState.create({ doc: '', extensions }) });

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
