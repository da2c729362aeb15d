// How the page shows a file's name: a name comes from a file, a link or a
// ZIP, and may hold anything. Shown, it is isolated from the text around it
// (<bdi>), so that a right-to-left name or a direction override cannot
// reorder the words beside it, and each character that would act unseen (a
// control character, a direction mark or override, a line or paragraph
// separator, any other format character but the two joiners some scripts
// and emoji need) is shown as its number, U+202E, marked apart so that it
// cannot pass for the name's own text.

import { unicodeName } from './bytes.js';

const UNSEEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Cs}]/u;
const UNSEEN_ALL = new RegExp(UNSEEN.source, 'gu');
const JOINERS = new Set([0x200c, 0x200d]);

const isUnseen = (character) => UNSEEN.test(character) && !JOINERS.has(character.codePointAt(0));

// The picture of a C0 control character or DEL (U+2400 to U+2421: U+0013
// is shown as ␓); null for any other character code.
export const controlPicture = (code) => (code < 0x20 ? String.fromCharCode(0x2400 + code) : code === 0x7f ? '\u2421' : null);

// The name as plain text with each unseen character as its number: for a
// place that takes text only (a title, a question the browser asks).
export const visibleName = (name) => name.replace(UNSEEN_ALL, (c) => (isUnseen(c) ? unicodeName(c.codePointAt(0)) : c));

// The name as an element: <bdi class="name">, its unseen characters each a
// <span class="unseen"> of its number, named in full for a screen reader.
export function nameElement(name) {
  const element = document.createElement('bdi');
  element.className = 'name';
  let text = '';
  for (const character of name) {
    if (!isUnseen(character)) {
      text += character;
      continue;
    }
    if (text) element.append(text);
    text = '';
    const mark = document.createElement('span');
    mark.className = 'unseen';
    mark.textContent = unicodeName(character.codePointAt(0));
    mark.title = 'the character ' + mark.textContent + ', which would not be seen';
    element.append(mark);
  }
  if (text) element.append(text);
  return element;
}

// Puts words in an element: each part text, or { name } for a name shown as
// nameElement shows it.
export function showWords(element, ...parts) {
  element.replaceChildren(...parts.map((part) => (typeof part === 'string' ? part : nameElement(part.name))));
}

// The name a browser saves a download under, and so the one the page hands
// it and shows: a file's name in its folder. A path's separators, the
// characters that file systems or browsers refuse or read as an escape
// (: * ? " < > | %) and the characters that would act unseen become '_';
// blanks, dots and tildes at either end go. What browsers do with such
// names differs (one writes ' X' as '_X', another as 'X'); a name without
// them each keeps as it is. A name of nothing else is saved as 'download'.
const REFUSED = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}/\\:*?"<>|%]/gu;
const ENDS = /^[\s.~]+|[\s.~]+$/gu;
export function savedName(name) {
  const cleaned = name.replace(REFUSED, '_').replace(ENDS, '');
  return cleaned === '' ? 'download' : cleaned;
}
