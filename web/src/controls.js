// The page's controls around the panes: open files (or drop them
// anywhere), load an example, /D, save the source, start afresh, save
// NAME.OUT, Save all, Copy output, and the copy of the whole output with its last line end. Each
// calls into the workbench (main.js).
import { EditorView } from '@codemirror/view';
import { visibleName, savedName } from './names.js';
import { formatCount } from './numbers.js';
import { pageKeys } from './keymap.js';
import { $ } from './dom.js';
import { LARGE_SOURCE } from './runs.js';

// A copy of the whole output (Ctrl+A, then Ctrl+C) gives its text as the
// file holds it, the last line end included; a part keeps its CR LF line
// ends through the editor's own copy.
export function wholeOutputCopy(outputText) {
  return EditorView.domEventHandlers({
    copy(event, view) {
      const { ranges } = view.state.selection;
      if (ranges.length !== 1 || ranges[0].from !== 0 || ranges[0].to !== view.state.doc.length) return false;
      event.clipboardData.setData('text/plain', outputText());
      event.preventDefault();
      return true;
    },
  });
}

// Keys that move through a closed list without choosing: an example loads
// only when chosen with Enter, the pointer or the Load button.
const BROWSING_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown']);

// Hands bytes to the browser as a file to save, named name as a browser
// saves it (savedName), the name the page shows.
export function download(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = savedName(name);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// Puts text on the clipboard; whether it could.
export async function toClipboard(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Without the clipboard interface (or its permission): the copy command,
    // with the text put in its place.
    const put = (event) => {
      event.clipboardData.setData('text/plain', text);
      event.preventDefault();
    };
    document.addEventListener('copy', put);
    const copied = document.execCommand('copy');
    document.removeEventListener('copy', put);
    return copied;
  }
}

// Whether bytes look like a binary file rather than a source: more than
// one in ten of the first 64 KB are NUL or control bytes other than TAB,
// LF, FF, CR and Ctrl-Z; how many, of how many.
const LOOKED_AT = 65536;
function controlBytes(bytes) {
  const head = bytes.subarray(0, LOOKED_AT);
  let control = 0;
  for (const b of head) if ((b < 0x20 && b !== 9 && b !== 10 && b !== 12 && b !== 13 && b !== 0x1a) || b === 0x7f) ++control;
  return { binary: control * 10 > head.length, control, of: head.length };
}

// Each file opened or dropped together becomes an entry of the list; one
// that looks binary only when the question is answered yes. Opened, it is
// translated as its bytes, as the program would. example: the list of
// examples, cleared once a file is opened.
async function openFiles(files, workbench, example) {
  const read = await Promise.all(Array.from(files, async (file) => ({
    bytes: new Uint8Array(await file.arrayBuffer()), name: file.name,
  })));
  const opened = read.filter(({ bytes, name }) => {
    const { binary, control, of } = controlBytes(bytes);
    return !binary || window.confirm(visibleName(name) + ' looks like a binary file, not a source: ' + formatCount(control) + ' of its first '
      + formatCount(of) + ' bytes are NUL or control bytes. Open it all the same? It is translated as its bytes, as the program would.');
  });
  if (opened.length < read.length) {
    const left = read.filter((file) => !opened.includes(file)).flatMap(({ name }, i) => (i > 0 ? [', ', { name }] : [{ name }]));
    workbench.status('Not opened: ', ...left, '.');
  }
  if (opened.length === 0) return;
  example.value = '';
  // A large file takes the page a while to take in: the output is marked
  // stale, and drawn so, first.
  if (opened.some(({ bytes }) => bytes.length >= LARGE_SOURCE)) {
    workbench.markStale();
    await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn, 0)));
  }
  workbench.openFiles(opened);
}

// The list of the examples the page holds (example), each loaded by
// loadExample(name) when chosen; a key that only moved through the closed
// list leaves the source as it is.
function wireExamples(example, loadExample, workbench) {
  example.append(...Object.keys(window.VARNOSKE_EXAMPLES).map((name) => new Option(name, name)));
  let browsed = false;
  const loadChosen = () => { if (example.value) loadExample(example.value); };
  example.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      browsed = false;
      loadChosen();
    } else if ((BROWSING_KEYS.has(event.key) && !event.altKey) || (event.key.length === 1 && event.key !== ' ')) {
      browsed = true;
    }
  });
  example.addEventListener('mousedown', () => { browsed = false; });
  example.addEventListener('change', () => {
    if (browsed) {
      browsed = false;
      if (example.value) workbench.status('Enter or Load puts ' + example.value + ' in the source.');
      return;
    }
    loadChosen();
  });
  $('load-example').addEventListener('click', loadChosen);
}

// Save NAME.OUT saves the output of the source as it stands: while that is
// translated, once it is shown (a click meanwhile adds nothing).
function outputSaver(workbench) {
  let saving = false;
  return async function save() {
    if (saving) return;
    if (!workbench.current()) {
      saving = true;
      workbench.status('Saving the output once the translation is shown\u2026');
      await workbench.translated();
      saving = false;
    }
    download(workbench.outputBytes(), workbench.outputName());
  };
}

// Whether Copy output can wait for a translation: a browser lets a page
// copy only while a click is fresh, but takes a clipboard item whose text
// is a promise then, and fills it once the promise settles.
export const copyCanWait = typeof ClipboardItem === 'function' && typeof navigator !== 'undefined'
  && Boolean(navigator.clipboard) && typeof navigator.clipboard.write === 'function';

const copiedWords = (text) => 'The output (' + formatCount(text.split('\n').length - 1) + ' lines) is on the clipboard.';

// The output text as the file holds it, CR LF line ends included. While the
// output shown is an older source's, the output of the source as it stands,
// once it is shown, where the browser can wait for it (copyCanWait); where
// it cannot, the page says to press again then.
async function copyOutput(workbench) {
  if (!workbench.current()) {
    copyOnceShown(workbench);
    return;
  }
  const text = workbench.outputText();
  const copied = await toClipboard(text);
  workbench.status(copied ? copiedWords(text)
    : 'The browser did not let the page copy; select the output with Ctrl+A and copy it.');
}

function copyOnceShown(workbench) {
  if (!copyCanWait) {
    workbench.status('The output shown is out of date, and this browser copies only at once: press Copy output again once '
      + 'the output is shown.');
    return;
  }
  const text = workbench.translated().then(() => workbench.outputText());
  workbench.status('Copy output waits for the translation: it copies the output once it is shown.');
  let writing;
  try {
    const item = new ClipboardItem({ 'text/plain': text.then((words) => new Blob([words], { type: 'text/plain' })) });
    writing = navigator.clipboard.write([item]);
  } catch (error) {
    writing = Promise.reject(error);
  }
  writing.then(async () => workbench.status(copiedWords(await text)),
    () => workbench.status('The browser did not let the page copy the output once it was shown: press Copy output again.'));
}

// Drag and drop of files anywhere on the page, each drop handed to
// openDropped(files); the cover (#drop-cover) shown while files are dragged over.
function wireDrop(openDropped) {
  const dropCover = $('drop-cover');
  let dragDepth = 0;
  const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    ++dragDepth;
    dropCover.hidden = false;
  });
  document.addEventListener('dragover', (event) => {
    if (carriesFiles(event)) event.preventDefault();
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) { dragDepth = 0; dropCover.hidden = true; }
  });
  // The editors take a drop of text themselves; a file goes to the page.
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.stopPropagation();
    dragDepth = 0;
    dropCover.hidden = true;
    if (event.dataTransfer.files.length > 0) openDropped(event.dataTransfer.files);
  }, true);
}

// workbench: the calls of the page's files and panes (main.js) that the
// controls use: { loadSource(bytes, name, first), openFiles([{ bytes, name }]), saveAll(), echoChanged(checked),
// outputBytes(), outputText(), outputName(), status(text), sourceBytes(), sourceName(), startAfresh(),
// current() (the output shown is the source's as it stands), translated() (a promise of that),
// markStale() (the output shown is about to be an older source's) }
export function wireControls(workbench) {
  const example = $('example');
  const openInput = $('open');
  const open = (files) => openFiles(files, workbench, example);

  // first: the example the page starts with, which undo does not take back.
  function loadExample(name, first = false) {
    const text = atob(window.VARNOSKE_EXAMPLES[name]);
    workbench.loadSource(Uint8Array.from(text, (c) => c.charCodeAt(0)), name, first);
  }
  wireExamples(example, loadExample, workbench);

  const save = outputSaver(workbench);
  const saveSource = () => download(workbench.sourceBytes(), workbench.sourceName());
  $('echo').addEventListener('change', () => workbench.echoChanged($('echo').checked));
  openInput.addEventListener('change', async () => {
    if (openInput.files.length === 0) return;
    await open(openInput.files);
    openInput.value = ''; // so that the same file, changed meanwhile, can be opened again
  });
  $('save').addEventListener('click', save);
  $('save-all').addEventListener('click', () => workbench.saveAll());
  $('save-source').addEventListener('click', saveSource);
  $('start-afresh').addEventListener('click', () => {
    example.value = '';
    workbench.startAfresh();
    workbench.status('Started afresh with an empty source; Ctrl+Z in the source brings the last one back.');
  });
  $('copy').addEventListener('click', () => copyOutput(workbench));
  if (!copyCanWait) {
    $('copy-waits').textContent = 'The output shown is not yet that of the source as it stands: Copy output copies nothing until '
      + 'it is shown; press it again then.';
  }
  // Ctrl+S (Cmd+S) saves the source, as Save source does; with Shift, the output.
  pageKeys({ saveSource, saveOutput: save });
  $('controls').addEventListener('submit', (event) => event.preventDefault());
  wireDrop(open);

  // firstExample: the example the page starts with, the first of the list.
  return { loadExample, example, firstExample: Object.keys(window.VARNOSKE_EXAMPLES)[0] };
}
