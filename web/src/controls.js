// The page's controls around the panes: open files (or drop them
// anywhere), load an example, /D, save the source, start afresh, save
// NAME.OUT, Save all, Copy output, and the copy of the whole output with its last line end. Each
// calls into the workbench (main.js).
import { EditorView } from '@codemirror/view';

const $ = (id) => document.getElementById(id);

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

// Hands bytes to the browser as a file to save, named name.
export function download(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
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

// workbench: the calls of the page's files and panes (main.js) that the
// controls use: { loadSource(bytes, name, first), openFiles([{ bytes, name }]), saveAll(), echoChanged(checked),
// outputBytes(), outputText(), outputName(), status(text), sourceBytes(), sourceName(), startAfresh() }
export function wireControls(workbench) {
  const example = $('example');
  const openInput = $('open');
  const dropCover = $('drop-cover');

  // Each file opened or dropped together becomes an entry of the list.
  async function openFiles(files) {
    const opened = await Promise.all(Array.from(files, async (file) => ({
      bytes: new Uint8Array(await file.arrayBuffer()), name: file.name,
    })));
    example.value = '';
    workbench.openFiles(opened);
  }

  // first: the example the page starts with, which undo does not take back.
  function loadExample(name, first = false) {
    const text = atob(window.VARNOSKE_EXAMPLES[name]);
    workbench.loadSource(Uint8Array.from(text, (c) => c.charCodeAt(0)), name, first);
  }

  const save = () => download(workbench.outputBytes(), workbench.outputName());
  const saveSource = () => download(workbench.sourceBytes(), workbench.sourceName());

  // The example chosen in the list, loaded; a key that only moved through the
  // closed list leaves the source as it is.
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

  // The output text as the file holds it, CR LF line ends included.
  async function copyOutput() {
    const text = workbench.outputText();
    const copied = await toClipboard(text);
    const lines = text.split('\n').length - 1;
    workbench.status(copied ? 'The output (' + lines + ' lines) is on the clipboard.'
      : 'The browser did not let the page copy; select the output with Ctrl+A and copy it.');
  }

  $('echo').addEventListener('change', () => workbench.echoChanged($('echo').checked));
  openInput.addEventListener('change', async () => {
    if (openInput.files.length === 0) return;
    await openFiles(openInput.files);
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
  $('copy').addEventListener('click', copyOutput);
  // Ctrl+S (Cmd+S) saves the source, as Save source does; with Shift, the output.
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== 's') return;
    event.preventDefault();
    event.stopPropagation();
    (event.shiftKey ? save : saveSource)();
  }, true);
  $('controls').addEventListener('submit', (event) => event.preventDefault());

  // Drag and drop anywhere on the page.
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
    if (event.dataTransfer.files.length > 0) openFiles(event.dataTransfer.files);
  }, true);

  return { loadExample, example };
}
