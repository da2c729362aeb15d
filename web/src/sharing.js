// The link to share the source shown: Copy link puts it on the clipboard,
// the hooks give it (shareLink), and a link in the page's address opens
// its source: at start, and whenever the address changes to one. A link
// is read on the translator's thread (translation.js), its form by share.js.
import { $ } from './dom.js';
import { bytesOf } from './bytes.js';
import { linkOf, isShared, LINK_LIMIT } from './share.js';
import { readLinkOnWorker } from './translation.js';
import { toClipboard } from './controls.js';
import { showWords } from './names.js';
import { formatCount } from './numbers.js';
import * as project from './files.js';

const { PASTED_NAME } = project;
let opener = null; // { openInPlace(bytes, name, echo), openAsEntry(bytes, name, echo) }: how the page opens a link's source

// The link that holds the source as it is translated, its name and /D;
// null when it would be longer than a link should be.
export function shareLink() {
  const file = project.currentFile();
  const bytes = project.bytesAsGiven(file) || bytesOf(project.textOf(file));
  const link = linkOf({ bytes, name: file.name, echo: file.echo }, location.href);
  return link.length > LINK_LIMIT ? null : link;
}

// What the page says of a link, kept in view until the next one: text, and names as { name }.
function linkNote(...words) {
  const note = $('link-note');
  showWords(note, ...words);
  note.hidden = false;
}

async function copyLink() {
  const link = shareLink();
  if (link === null) {
    linkNote('The link would be longer than ' + formatCount(LINK_LIMIT / 1024) + ' KB, too long to share; Save source keeps the source in a file to pass on.');
    $('save-source').focus();
    return;
  }
  const { name } = project.currentFile();
  if (await toClipboard(link)) linkNote('The link to ', { name }, ' (' + formatCount(link.length) + ' characters) is on the clipboard.');
  else linkNote('The browser did not let the page copy the link.');
}

// A shared link in the address, taken out of it at once (so that a reload,
// even one while it is read, does not open it again) and read on the
// translator's thread: a promise of { source, checked } or { reason }; null
// for none.
function takeSharedLink() {
  if (!isShared(location.hash)) return null;
  const hash = location.hash;
  history.replaceState(null, '', location.href.split('#')[0]);
  return readLinkOnWorker(hash);
}

// Opens the source a link in the address holds, if any: in place of the
// empty first file (when inPlace() says so once the link is read: the page
// keeps nothing), else as a new entry of the list. A link that holds none loads nothing; one of the older
// form, which carries no check, says so.
export async function openSharedLink(inPlace) {
  const found = await takeSharedLink();
  if (!found) return;
  if (!found.source) {
    linkNote('This link holds no source the page can open: ' + found.reason + '. Nothing was loaded.');
    return;
  }
  const { bytes, echo } = found.source;
  const name = found.source.name || PASTED_NAME;
  (inPlace() ? opener.openInPlace : opener.openAsEntry)(bytes, name, echo);
  linkNote('Opened ', { name }, ' from a shared link' + (found.checked ? '.'
    : ' of the older form, which carries no check: what it holds may have been altered.'));
}

// Copy link, and a link the address changes to, opened as a new entry;
// open: how the page opens a link's source.
export function wireSharing(open) {
  opener = open;
  $('share').addEventListener('click', copyLink);
  window.addEventListener('hashchange', () => openSharedLink(() => false));
}
