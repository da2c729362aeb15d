// The playground: keeps the source as bytes, runs the translator (compiled to
// WebAssembly from the program's own code) after every change, and shows what
// it gives. Bytes are shown one character each (Latin-1) and turned back into
// the same bytes when saved. The pairing of the two panes' lines is lines.js's.
'use strict';

(function () {
  // A fault code's meaning at more length than the program's words; the
  // fault list and the gutters show it on pointing.
  const MEANINGS = {
    2: 'in the rest of an END, CSEG or DSEG statement a quote stands last before the line end',
    42: 'the comma between the two operands of LD, LDH, LDL, ADD, ADDC, AND, OR, XOR, SUBRC, IN, OUT, ST or MOV is missing',
    46: 'text left over after the statement (an operand after an unknown name, a label without its colon, a blank inside an operand, a third operand, ...)',
  };
  const PASTED_NAME = 'OUTPUT.INP'; // pasted or typed text runs as `varnoske output.inp output.out`
  const DEBOUNCE_MS = 150;

  const $ = (id) => document.getElementById(id);
  const source = $('source');
  const sourceLines = $('source-lines');
  const copyButton = $('copy');
  const output = $('output');
  const outputLines = $('output-lines');
  const consolePane = $('console');
  const faultList = $('faults');
  const noFaults = $('no-faults');
  const echo = $('echo');
  const openInput = $('open');
  const saveButton = $('save');
  const example = $('example');
  const names = $('names');
  const status = $('status');
  const dropCover = $('drop-cover');

  let engine = null;
  let pending = 0;        // timer of a translation waiting for the typing to pause
  let runs = 0;           // translations done, for anyone waiting on the next one
  let sourceBytes = null; // the bytes as opened; null once edited (then taken from the text)
  let sourceName = PASTED_NAME;
  let outputBytes = new Uint8Array(0);
  let outputName = 'OUTPUT.OUT';
  let outputText = '';

  // One character per byte.
  function latin1(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return text;
  }

  // One byte per character; a character beyond Latin-1 has no byte and becomes '?'.
  function bytesOf(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      bytes[i] = c <= 0xff ? c : 0x3f;
    }
    return bytes;
  }

  // A long text is shown as blocks of lines that the browser lays out only
  // when they come into view; the pane's text stays the whole text.
  const LINES_PER_BLOCK = 200;
  const lineHeight = parseFloat(getComputedStyle(output).lineHeight) || 18;
  const pairing = window.varnoskeLines({
    source, sourceCode: $('source-code'), sourceGutter: $('source-gutter'), sourceMarks: $('source-marks'),
    output, outputScroller: $('output-scroller'), outputMarks: $('output-marks'), linesPerBlock: LINES_PER_BLOCK,
  });

  function showText(pane, text, wide = true) {
    let shown = shownBlocks.get(pane);
    if (!shown) {
      shown = [];
      pane.replaceChildren();
    }
    let columns = 0;
    let count = 0;
    for (let from = 0; from < text.length; ++count) {
      let to = from;
      let lines = 0;
      while (lines < LINES_PER_BLOCK && to < text.length) {
        const end = text.indexOf('\n', to);
        const next = end === -1 ? text.length : end + 1;
        if (wide) columns = Math.max(columns, widthOf(text, to, next));
        to = next;
        ++lines;
      }
      const blockText = text.slice(from, to);
      if (shown[count] !== blockText) {
        let block = pane.children[count];
        if (!block) {
          block = document.createElement('span');
          block.className = 'block';
          pane.append(block);
        }
        block.style.containIntrinsicSize = 'auto none auto ' + lines * lineHeight + 'px';
        block.textContent = blockText;
        shown[count] = blockText;
      }
      from = to;
    }
    while (pane.children.length > count) pane.lastElementChild.remove();
    pane.classList.toggle('long', count > 1);
    shown.length = count;
    shownBlocks.set(pane, shown);
    if (wide) pane.style.minWidth = 'calc(' + columns + 'ch + 2em)';
  }
  const shownBlocks = new WeakMap(); // pane: the text of each of its blocks

  // Columns of the line text[from, to) with TABs every eight columns.
  function widthOf(text, from, to) {
    let column = 0;
    for (let i = from; i < to; ++i) column = text.charCodeAt(i) === 9 ? (column & ~7) + 8 : column + 1;
    return column;
  }

  const numbered = new WeakMap();
  function numberLines(gutter, count) {
    if (numbered.get(gutter) === count) return;
    numbered.set(gutter, count);
    const numbers = new Array(count);
    for (let i = 0; i < count; ++i) numbers[i] = i + 1;
    showText(gutter, numbers.join('\n'));
  }

  function countLineEnds(text) {
    let n = 0;
    for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) ++n;
    return n;
  }

  function copyBytes(pointer, size) {
    return engine.HEAPU8.slice(pointer, pointer + size);
  }

  // A fault code's meaning in the program's own words, asked once a code.
  const meanings = new Map();
  function meaningOf(code) {
    if (!meanings.has(code)) {
      const at = engine._vk_fault_meaning(code);
      meanings.set(code, latin1(copyBytes(at, engine._vk_fault_meaning_size())) || 'fault ' + code);
    }
    return meanings.get(code);
  }
  const describeFault = (line, code) => 'Line ' + line + ': error ' + code + ' \u2014 ' + meaningOf(code);

  // The long-line warnings among what the run wrote to standard error, in
  // order: "NAME:LINE: warning: TEXT" each.
  function warningsOf(diagnostics, inputName) {
    const warnings = [];
    const head = inputName + ':';
    for (const row of diagnostics.split(/\r?\n/)) {
      if (!row.startsWith(head)) continue;
      const found = /^(\d+): warning: (.*)$/.exec(row.slice(head.length));
      if (found) warnings.push({ line: Number(found[1]), text: found[2] });
    }
    return warnings;
  }

  function translate() {
    clearTimeout(pending);
    pending = 0;
    if (engine === null) return;
    const started = performance.now();
    const bytes = sourceBytes !== null ? sourceBytes : bytesOf(source.value);
    // Each room first: making it may grow the memory, and with it HEAPU8.
    const sourceRoom = engine._vk_source_room(bytes.length);
    engine.HEAPU8.set(bytes, sourceRoom);
    const name = bytesOf(sourceName);
    const nameRoom = engine._vk_name_room(name.length);
    engine.HEAPU8.set(name, nameRoom);
    const faultCount = engine._vk_translate(echo.checked ? 1 : 0);

    outputBytes = copyBytes(engine._vk_output(), engine._vk_output_size());
    outputName = latin1(copyBytes(engine._vk_output_name(), engine._vk_output_name_size()));
    const inputName = latin1(copyBytes(engine._vk_input_name(), engine._vk_input_name_size()));
    const consoleText = latin1(copyBytes(engine._vk_console(), engine._vk_console_size()));
    const faults = new Int32Array(engine.HEAPU8.buffer, engine._vk_faults(), faultCount * 3).slice();
    const lineCount = engine._vk_line_count();
    const errorCount = engine._vk_error_count();
    const map = new Int32Array(engine.HEAPU8.buffer, engine._vk_lines(), lineCount * 2).slice();
    const warnings = warningsOf(latin1(copyBytes(engine._vk_warnings(), engine._vk_warnings_size())), inputName);

    outputText = latin1(outputBytes);
    showText(output, outputText);
    const outputLineCount = countLineEnds(outputText);
    numberLines(outputLines, outputLineCount);
    showText(consolePane, consoleText, false);
    requestAnimationFrame(() => { consolePane.scrollTop = consolePane.scrollHeight; });
    showFaults(faults, warnings);
    const pairingStarted = performance.now();
    pairing.show(map, outputLineCount, faults, warnings, describeFault);
    output.dataset.msLines = (performance.now() - pairingStarted).toFixed(2);
    names.textContent = inputName + ' \u2192 ' + outputName;
    saveButton.textContent = 'Save ' + outputName;
    const ms = performance.now() - started;
    status.textContent = lineCount + ' source lines, ' + errorCount + ' with a fault; translated in ' +
      ms.toFixed(1) + ' ms.';
    output.dataset.ms = ms.toFixed(2);
    output.dataset.run = String(++runs);
  }

  // The fault list: a row for each fault, then, after the faults of its
  // line, a row for each warning.
  let shownRows = '';
  function showFaults(faults, warnings) {
    const rows = [];
    for (let i = 0; i < faults.length; i += 3) rows.push({ line: faults[i], code: faults[i + 2] });
    for (const warning of warnings) {
      let at = rows.length;
      while (at > 0 && rows[at - 1].line > warning.line) --at;
      rows.splice(at, 0, warning);
    }
    const key = JSON.stringify(rows);
    if (key === shownRows) return;
    shownRows = key;
    const items = document.createDocumentFragment();
    for (const row of rows) items.append(faultRow(row));
    faultList.replaceChildren(items);
    noFaults.hidden = faults.length > 0;
  }

  function faultRow(row) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.line = String(row.line);
    const where = document.createElement('span');
    where.className = 'where';
    where.textContent = 'Line ' + row.line + ':';
    const kind = document.createElement('span');
    kind.className = 'code-number';
    const meaning = document.createElement('span');
    meaning.className = 'meaning';
    if (row.code !== undefined) {
      kind.textContent = 'error ' + row.code;
      meaning.textContent = meaningOf(row.code);
      button.title = (MEANINGS[row.code] ? MEANINGS[row.code] + '. ' : '') + 'Select line ' + row.line + ' in the source.';
    } else {
      item.className = 'warning';
      kind.textContent = 'warning';
      meaning.textContent = row.text;
      button.title = 'Select line ' + row.line + ' in the source.';
    }
    button.append(where, ' ', kind, ' \u2014 ', meaning);
    item.append(button);
    return item;
  }

  const selectSourceLine = (line) => pairing.selectSourceLine(line);
  const syncGutter = () => pairing.syncGutter();

  function showSourceLineCount() {
    const count = countLineEnds(source.value) + 1;
    numberLines(sourceLines, count);
    pairing.setShownLines(count);
  }

  function showSource(bytes, name) {
    sourceBytes = bytes;
    sourceName = name;
    source.value = latin1(bytes);
    showSourceLineCount();
    source.scrollTop = 0;
    syncGutter();
    translate();
  }

  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    example.value = '';
    showSource(bytes, file.name);
  }

  function loadExample(name) {
    const text = atob(window.VARNOSKE_EXAMPLES[name]);
    showSource(bytesOf(text), name);
  }

  function save() {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([outputBytes], { type: 'application/octet-stream' }));
    link.download = outputName;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // The output text as the file holds it, CR LF line ends included.
  async function copyOutput() {
    const text = outputText;
    let copied = false;
    try {
      await navigator.clipboard.writeText(text);
      copied = true;
    } catch (error) {
      // Without the clipboard interface (or its permission): the copy command,
      // with the text put in its place.
      const put = (event) => {
        event.clipboardData.setData('text/plain', text);
        event.preventDefault();
      };
      document.addEventListener('copy', put);
      copied = document.execCommand('copy');
      document.removeEventListener('copy', put);
    }
    status.textContent = copied ? 'The output (' + countLineEnds(text) + ' lines) is on the clipboard.'
      : 'The browser did not let the page copy; select the output with Ctrl+A and copy it.';
  }

  // Typing: Tab types a TAB, as the sources use TABs between fields; after
  // Esc, Tab moves the focus on as everywhere else.
  let tabLeaves = false;
  source.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      tabLeaves = true;
      return;
    }
    if (event.key === 'Tab' && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey && !tabLeaves) {
      event.preventDefault();
      if (!document.execCommand('insertText', false, '\t')) {
        source.setRangeText('\t', source.selectionStart, source.selectionEnd, 'end');
        source.dispatchEvent(new Event('input'));
      }
      return;
    }
    tabLeaves = false;
  });
  source.addEventListener('blur', () => { tabLeaves = false; });

  // Pasting or typing over the whole source, or emptying it, starts a new
  // unnamed one.
  source.addEventListener('beforeinput', (event) => {
    if (event.inputType.startsWith('insert') && source.value !== '' &&
        source.selectionStart === 0 && source.selectionEnd === source.value.length) {
      sourceName = PASTED_NAME;
      example.value = '';
    }
  });
  source.addEventListener('input', () => {
    sourceBytes = null;
    if (source.value === '') {
      sourceName = PASTED_NAME;
      example.value = '';
    }
    requestAnimationFrame(() => {
      showSourceLineCount();
      syncGutter();
    });
    clearTimeout(pending);
    pending = setTimeout(translate, DEBOUNCE_MS);
  });
  // Leaving the source after a change translates at once.
  source.addEventListener('change', () => { if (pending) translate(); });

  echo.addEventListener('change', translate);
  example.addEventListener('change', () => { if (example.value) loadExample(example.value); });
  openInput.addEventListener('change', async () => {
    if (openInput.files.length === 0) return;
    await openFile(openInput.files[0]);
    openInput.value = ''; // so that the same file, changed meanwhile, can be opened again
  });
  saveButton.addEventListener('click', save);
  copyButton.addEventListener('click', copyOutput);
  // Copying the whole output (Ctrl+A, then Ctrl+C) gives its text as the file
  // holds it; the browser's own copy would drop the last line end.
  output.addEventListener('copy', (event) => {
    const selection = window.getSelection();
    if (selection.rangeCount !== 1) return;
    const whole = document.createRange();
    whole.selectNodeContents(output);
    const range = selection.getRangeAt(0);
    if (range.compareBoundaryPoints(Range.START_TO_START, whole) > 0 ||
        range.compareBoundaryPoints(Range.END_TO_END, whole) < 0) return;
    event.clipboardData.setData('text/plain', outputText);
    event.preventDefault();
  });
  faultList.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-line]');
    if (button) selectSourceLine(Number(button.dataset.line));
  });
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
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    dragDepth = 0;
    dropCover.hidden = true;
    if (event.dataTransfer.files.length > 0) openFile(event.dataTransfer.files[0]);
  });

  // For scripts and tests: the pairs of the last translation, one a source
  // line: [first output line, output lines], the header line being line 1.
  window.varnoske = { lineMap: () => pairing.lineMap() };

  window.createVarnoske().then((module) => {
    engine = module;
    if (source.value === '') {
      example.value = 'blink.inp';
      loadExample('blink.inp');
    } else {
      translate(); // what was typed or opened while the translator was starting
    }
  }, (error) => {
    status.textContent = 'The translator could not be started: ' + error;
  });
})();
