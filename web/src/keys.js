// The keys of the page, one dialog, its lists written from the keymap
// table (keymap.js): opened by the Keys button and by F1, closed by Esc or
// Close; the focus goes back where it was.
import { KEY_PLACES, KEYMAP, pageKeys, rowLabel, wordParts } from './keymap.js';
import { $ } from './dom.js';

// Words of the table as elements: key caps as <kbd>, code as <code>.
function wordsElement(tag, words) {
  const element = document.createElement(tag);
  for (const [kind, text] of wordParts(words)) {
    if (kind === 'text') {
      element.append(text);
    } else {
      const part = document.createElement(kind === 'key' ? 'kbd' : 'code');
      part.textContent = text;
      element.append(part);
    }
  }
  return element;
}

// A section of the dialog a place of the table, each with its rows.
function fillKeys(list) {
  for (const place of KEY_PLACES) {
    const section = document.createElement('section');
    const heading = document.createElement('h3');
    heading.id = 'keys-' + place.id;
    heading.textContent = place.title;
    section.setAttribute('aria-labelledby', heading.id);
    const rows = document.createElement('dl');
    for (const row of KEYMAP.filter((entry) => entry.in.includes(place.id))) {
      rows.append(wordsElement('dt', rowLabel(row)), wordsElement('dd', row.does));
    }
    section.append(heading, rows);
    list.append(section);
  }
}

export function wireKeys() {
  const dialog = $('keys-dialog');
  fillKeys(dialog.querySelector('.keys-list'));
  let back = null;
  function open() {
    if (dialog.open) return;
    back = document.activeElement;
    dialog.showModal();
  }
  $('keys').addEventListener('click', open);
  $('keys-close').addEventListener('click', () => dialog.close());
  dialog.addEventListener('close', () => {
    if (back && back.isConnected && typeof back.focus === 'function') back.focus();
    back = null;
  });
  pageKeys({ showKeys: open });
}
