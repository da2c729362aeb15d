// The playground page in a real browser: Debian's Chromium, headless, driven
// by playwright-core, with the page opened from disk (harness.mjs). Everything
// it shows or saves is compared byte for byte with what the native program,
// built from the same sources, gives for the same source run as
// `varnoske NAME.EXT NAME.OUT` in a temporary folder.
import { screenshotPath, TOKEN_KINDS, nativeFaults, context, otherRequests, openPage, afterRun, text, outputOf,
  sourceOf, consoleOf, focusPane, focusedPane, caret, chooseExample, openBytes, typeSource, savedFile, faultRows,
  faultCount, selectedSource, lastLineNumber, rgbOf, relativeLuminance, contrastOf, cssColours, withFault,
  showDiagnostic, openPanels, timeKeys, keyTimes, oddFiles, openAnswering, describe, test, assert, execFileSync,
  crypto, fs, os, path, zlib, pathToFileURL, root, pagePath, generator, latin1, exampleBytes,
  runNative, putBareTextArea, unzip, pageNotations, tokensOf, translatorThread } from './harness.mjs';

describe('the examples', () => {
  // Every source of the examples folder is an example of the page, in the order of their names.
  const examples = fs.readdirSync(path.join(root, 'examples')).filter((name) => name.endsWith('.inp')).sort();

  test('the Example list offers every source of the examples folder, in order, and the page starts with the first', async () => {
    const page = await openPage();
    assert.deepEqual(await page.$$eval('#example option', (options) => options.map((option) => option.value)), ['', ...examples]);
    assert.equal(await page.$eval('#example', (select) => select.value), examples[0]);
    assert.equal(await sourceOf(page), latin1(exampleBytes(examples[0])).replace(/\r\n/g, '\n'));
    assert.deepEqual(await page.evaluate(() => window.varnoske.files().map((file) => file.name)), [examples[0]]);
    await page.close();
  });

  for (const name of examples) {
    test(`${name}: output pane, console pane and saved file are the program's`, async () => {
      const page = await openPage();
      await chooseExample(page, name);
      const stem = name.replace('.inp', '');
      const expected = fs.readFileSync(path.join(root, 'examples', stem + '.expected'));
      const native = runNative(exampleBytes(name), name);
      assert.deepEqual(native.output, expected, 'the native program still gives the expected file');
      assert.equal(await outputOf(page), latin1(expected));
      assert.equal(await consoleOf(page), native.console);
      // Each pane numbers its lines; the source has one more, after its last line end.
      const lineEnds = (bytes) => latin1(bytes).match(/\r\n?/g).length;
      assert.equal(await lastLineNumber(page, 'source'), lineEnds(exampleBytes(name)) + 1);
      assert.equal(await lastLineNumber(page, 'output'), lineEnds(expected));
      const saved = await savedFile(page);
      assert.equal(saved.name, stem.toUpperCase() + '.OUT');
      assert.deepEqual(saved.bytes, native.output);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('/D changes the console only, to what the program shows with /D', async () => {
    const page = await openPage();
    await chooseExample(page, 'traffic.inp');
    const quiet = { output: await outputOf(page), console: await consoleOf(page), faults: await faultRows(page) };
    await afterRun(page, () => page.check('#echo'));
    const echoed = { output: await outputOf(page), console: await consoleOf(page), faults: await faultRows(page) };
    assert.equal(echoed.output, quiet.output);
    assert.deepEqual(echoed.faults, quiet.faults);
    assert.notEqual(echoed.console, quiet.console);
    assert.equal(echoed.console, runNative(exampleBytes('traffic.inp'), 'traffic.inp', true).console);
    await afterRun(page, () => page.uncheck('#echo'));
    assert.equal(await consoleOf(page), quiet.console);
    await page.close();
  });
});

describe('bytes, not text', () => {
  // Every byte from 0x80 to 0xFF, in a label, an operand name, a DATA string
  // and a comment, with CR LF, CR alone and no line end at the close.
  const high = Buffer.from(Array.from({ length: 128 }, (_, i) => 0x80 + i));
  const source = Buffer.concat([
    Buffer.from('; high bytes: ', 'latin1'), high, Buffer.from('\r\n', 'latin1'),
    Buffer.from('L\xe4BEL:\tLD\tA,%P\xd6RT\t; \xe9t\xe9\r', 'latin1'),
    Buffer.from("\tDATA\t'\xc4\xd6\xdc',\xff\xfeH\r\n", 'latin1'),
    Buffer.from('\tLD\tA \xa7\r\n', 'latin1'),
    Buffer.from('\tEND\t', 'latin1'), high.subarray(0, 40),
  ]);

  test('a source of bytes 0x80-0xFF opened from a file is saved as the program writes it', async () => {
    const page = await openPage();
    await openBytes(page, source, 'high.inp');
    const native = runNative(source, 'high.inp');
    const saved = await savedFile(page);
    assert.equal(saved.name, 'HIGH.OUT');
    assert.deepEqual(saved.bytes, native.output);
    assert.equal(await outputOf(page), latin1(native.output));
    assert.equal(await consoleOf(page), native.console);
    // The editor holds each byte as one character (its line ends become LF).
    assert.equal(await sourceOf(page), latin1(source).replace(/\r\n?/g, '\n'));
    await page.close();
  });

  test('typed text made of Latin-1 characters is translated as those bytes', async () => {
    const page = await openPage();
    const typed = latin1(source).replace(/\r\n?/g, '\n');
    await typeSource(page, typed);
    const native = runNative(Buffer.from(typed, 'latin1'), 'output.inp');
    const saved = await savedFile(page);
    assert.equal(saved.name, 'OUTPUT.OUT');
    assert.deepEqual(saved.bytes, native.output);
    assert.equal(await consoleOf(page), native.console);
    await page.close();
  });
});

describe('faults', () => {
  // Pasted with LF line ends; every line with a fault, and its code.
  const pasted = '; faults\n LD A B\n\tEND\tX\'\n\tNOP\n\tRETI\t1\n\tDSEG\t\'\n';
  const faulty = [
    { line: 2, code: 42, text: ' LD A B' },
    { line: 3, code: 2, text: "\tEND\tX'" },
    { line: 5, code: 46, text: '\tRETI\t1' },
    { line: 6, code: 2, text: "\tDSEG\t'" },
  ];

  test('each faulty line: its marker line in the output, a row in the list, a click selects it', async () => {
    const page = await openPage();
    await typeSource(page, pasted);
    const native = runNative(Buffer.from(pasted, 'latin1'), 'output.inp');
    assert.equal(await outputOf(page), latin1(native.output));
    assert.match(await outputOf(page), /^ MOVE B,A\r\n {8}\^ 42\r\n/m);
    assert.equal(await consoleOf(page), native.console);
    // Each row in the program's words, as it writes them to standard error.
    const rows = await faultRows(page);
    const words = nativeFaults(native.diagnostics);
    assert.deepEqual(words.map(({ line, code }) => ({ line, code })), faulty.map(({ line, code }) => ({ line, code })));
    assert.deepEqual(rows, words.map((fault) => `Line ${fault.line}: error ${fault.code} \u2014 ${fault.meaning}`));
    for (const [i, fault] of faulty.entries()) {
      await page.click(`#faults li:nth-child(${i + 1}) button`);
      assert.deepEqual(await selectedSource(page), { focused: true, text: fault.text });
    }
    assert.match(rows[0], /comma missing between the two operands/);
    assert.equal(await page.isVisible('#no-faults'), false);
    await page.close();
  });

  // Line 2 is too long as read, and its translation (MOVE for LD) pushes
  // two more characters out: two warnings after its error.
  test('lines cut for their length are listed as warnings after the faults of their line', async () => {
    const source = '; long lines\n LD A B ;' + 'x'.repeat(300) + '\n;' + 'y'.repeat(260) + '\n\tNOP\n';
    const page = await openPage();
    await typeSource(page, source);
    const native = runNative(Buffer.from(source, 'latin1'), 'output.inp');
    assert.equal(await outputOf(page), latin1(native.output));
    // The program names the file as it opened it (output.inp), the page as formed (OUTPUT.INP).
    const warnings = Array.from(native.diagnostics.matchAll(/^OUTPUT\.INP:(\d+): warning: (.*?)\r?$/gmi),
      ([, line, words]) => `Line ${line}: warning \u2014 ${words}`);
    assert.equal(warnings.length, 3);
    assert.match(warnings[1], /^Line 2: warning \u2014 translated line longer than 254 characters/);
    const [fault] = nativeFaults(native.diagnostics);
    assert.equal(fault.line, 2);
    assert.deepEqual(await faultRows(page),
      [`Line 2: error ${fault.code} \u2014 ${fault.meaning}`, warnings[0], warnings[1], warnings[2]]);
    assert.equal(await page.isVisible('#no-faults'), false);
    await page.click('#faults li:nth-child(4) button');
    assert.deepEqual(await selectedSource(page), { focused: true, text: ';' + 'y'.repeat(260) });
    // The gutters mark the faulty line and the cut ones.
    const marks = await page.$$eval('#source .cm-marks .mark', (all) => all.map((m) => m.className + ' ' + m.title));
    assert.deepEqual(marks.sort(), [`mark fault Line 2: error ${fault.code} \u2014 ${fault.meaning}`,
      `mark warning Line 2: warning: ${warnings[0].split(' \u2014 ')[1]}`,
      `mark warning Line 2: warning: ${warnings[1].split(' \u2014 ')[1]}`,
      `mark warning Line 3: warning: ${warnings[2].split(' \u2014 ')[1]}`].sort());
    await page.close();
  });

  test('a fault row is reached and used by keyboard', async () => {
    const page = await openPage();
    await typeSource(page, pasted);
    await page.focus('#faults li:nth-child(3) button');
    await page.keyboard.press('Enter');
    assert.deepEqual(await selectedSource(page), { focused: true, text: '\tRETI\t1' });
    await page.close();
  });
});

describe('source lines and their output lines', () => {
  // Source lines with their line ends, as the program cuts them (CR LF, CR or LF).
  const linesOf = (bytes) => latin1(bytes).match(/[^\r\n]*(?:\r\n|\r|\n)|[^\r\n]+$/g) || [];
  const lineEnds = (bytes) => (latin1(bytes).match(/\r\n/g) || []).length;
  const lineMap = (page) => page.evaluate(() => window.varnoske.lineMap());
  const highlights = (page) => page.evaluate(() => [document.getElementById('source').dataset.highlight,
    document.getElementById('output').dataset.highlight]);

  // The middle of a line (1 for the first) of #source or #output, where the
  // pointer goes: beside its number in the gutter, 60 pixels into the text.
  const lineSpot = (page, pane, line) => page.evaluate(([id, n]) => {
    const pane = document.getElementById(id);
    const number = Array.from(pane.querySelectorAll('.cm-lineNumbers .cm-gutterElement:not([style*="hidden"])'))
      .find((element) => element.textContent === String(n));
    const box = number.getBoundingClientRect();
    return { x: pane.querySelector('.cm-content').getBoundingClientRect().left + 60, y: box.top + box.height / 2 };
  }, [pane, line]);
  const pointAt = async (page, pane, line) => {
    const { x, y } = await lineSpot(page, pane, line);
    await page.mouse.move(x, y);
  };

  // Whether lines first..last of a pane stand wholly in its scrolled view:
  // their numbers are drawn, inside the pane's scrolling box.
  const inView = (page, pane, first, last) => page.evaluate(([id, from, to]) => {
    const pane = document.getElementById(id);
    const view = pane.querySelector('.cm-scroller').getBoundingClientRect();
    const numbers = Array.from(pane.querySelectorAll('.cm-lineNumbers .cm-gutterElement:not([style*="hidden"])'));
    for (let n = from; n <= to; ++n) {
      const number = numbers.find((element) => element.textContent === String(n));
      if (!number) return false;
      const box = number.getBoundingClientRect();
      if (box.top < view.top - 0.5 || box.bottom > view.bottom + 0.5) return false;
    }
    return true;
  }, [pane, first, last]);

  // The marks in a pane's gutter: each with its title and the number of its line.
  const marksOf = (page, pane) => page.evaluate((id) => {
    const pane = document.getElementById(id);
    const numbers = Array.from(pane.querySelectorAll('.cm-lineNumbers .cm-gutterElement:not([style*="hidden"])'));
    const lineOf = (mark) => {
      const top = mark.getBoundingClientRect().top;
      const number = numbers.find((element) => Math.abs(element.getBoundingClientRect().top - top) < 1);
      return number ? Number(number.textContent) : 0;
    };
    return Array.from(pane.querySelectorAll('.cm-marks .mark')).map((mark) => ({
      title: mark.title, kind: mark.classList.contains('fault') ? 'fault' : 'warning', line: lineOf(mark) }));
  }, pane);

  // Each source line's output lines, against the program: the program run
  // on the source up to and including line k writes a beginning of the
  // whole output, and the lines that line k adds are the ones the map gives.
  async function checkLineMap(page, bytes, name) {
    const whole = runNative(bytes, name).output;
    const map = await lineMap(page);
    const lines = linesOf(bytes);
    assert.equal(map.length, lines.length);
    let length = 0;
    let before = 1; // the header line
    for (const [i, line] of lines.entries()) {
      length += line.length;
      const upTo = runNative(bytes.subarray(0, length), name).output;
      assert.ok(upTo.equals(whole.subarray(0, upTo.length)), `the output up to line ${i + 1} begins the whole`);
      const after = lineEnds(upTo);
      assert.deepEqual(map[i], [before + 1, after - before], `line ${i + 1}: ${line}`);
      before = after;
    }
    assert.equal(before, lineEnds(whole));
  }

  test('lineMap() pairs each source line with the output lines the program writes for it', async () => {
    const page = await openPage();
    for (const name of ['blink.inp', 'traffic.inp']) {
      await chooseExample(page, name);
      await checkLineMap(page, exampleBytes(name), name);
    }
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
    execFileSync(generator, ['--seed', '42', '--faults-every', '7', '300', path.join(dir, 'gen.inp')]);
    const generated = fs.readFileSync(path.join(dir, 'gen.inp'));
    fs.rmSync(dir, { recursive: true, force: true });
    await openBytes(page, generated, 'gen.inp');
    await checkLineMap(page, generated, 'gen.inp');
    // Every faulty line ends in its marker line, "^ CODE".
    const map = await lineMap(page);
    const outputLines = latin1(runNative(generated, 'gen.inp').output).split('\r\n');
    const faults = nativeFaults(runNative(generated, 'gen.inp').diagnostics);
    assert.ok(faults.length >= 40);
    for (const { line, code } of faults) {
      const [first, count] = map[line - 1];
      assert.match(outputLines[first + count - 2], new RegExp(`\\^ ${code}$`), `line ${line}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('pointing at a line or putting the caret on it lights it and its partner lines', async () => {
    const page = await openPage(); // blink.inp
    const sourceText = await sourceOf(page);
    const dataLine = sourceText.split('\n').findIndex((line) => /\tDATA\t/.test(line)) + 1;
    const [first, count] = (await lineMap(page))[dataLine - 1];
    assert.equal(count, 3);
    const outputText = (await outputOf(page)).split('\r\n');
    assert.match(outputText.slice(first - 1, first + 2).join('\n'), /^TAB:\t\.DATA\.8\t1,2\n\t\.ASCII\t"OK"\n\t\.8\t/);
    await pointAt(page, 'source', dataLine);
    assert.deepEqual(await highlights(page), [`${dataLine}-${dataLine}`, `${first}-${first + 2}`]);
    await pointAt(page, 'output', first + 1);
    assert.deepEqual(await highlights(page), [`${dataLine}-${dataLine}`, `${first + 1}-${first + 1}`]);
    await pointAt(page, 'output', 1); // the header: no source line
    assert.deepEqual(await highlights(page), ['', '1-1']);
    await page.mouse.move(0, 0);
    assert.deepEqual(await highlights(page), ['', '']);
    // The caret on line 7, then a line down by keyboard.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 6; ++i) await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.getElementById('source').dataset.highlight === '7-7');
    assert.deepEqual(await highlights(page), ['7-7', '8-8']);
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await highlights(page), ['8-8', '9-9']);
    await page.close();
  });

  test('the other pane scrolls to the lit lines; the output has a current line for the keyboard', async () => {
    const page = await openPage();
    await chooseExample(page, 'traffic.inp');
    const map = await lineMap(page);
    const last = map.length;
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    assert.deepEqual(await highlights(page), [`${last + 1}-${last + 1}`, ''], 'after the last line end: no output');
    await page.keyboard.press('ArrowUp');
    const [first, count] = map[last - 1];
    assert.deepEqual(await highlights(page), [`${last}-${last}`, `${first}-${first + count - 1}`]);
    assert.ok(await inView(page, 'output', first, first + count - 1), 'the output scrolled to the last lines');
    // In the output: Home, then a line down, lights output line 2 and source
    // line 1, which the source scrolls back to.
    await focusPane(page, 'output');
    await page.keyboard.press('Home');
    assert.deepEqual(await highlights(page), ['', '1-1']);
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await highlights(page), ['1-1', '2-2']);
    assert.ok(await inView(page, 'source', 1, 1), 'the source scrolled to its first line');
    // Pointing at an output line far down brings its source line into view.
    await page.keyboard.press('End');
    const end = map[last - 1][0] + map[last - 1][1] - 1;
    assert.deepEqual(await highlights(page), [`${last}-${last}`, `${end}-${end}`]);
    assert.ok(await inView(page, 'source', last, last));
    // Enter selects the current line's source line.
    await page.keyboard.press('Enter');
    assert.deepEqual(await selectedSource(page), { focused: true, text: (await sourceOf(page)).split('\n')[last - 1] });
    await page.close();
  });

  // Pasted with LF line ends: faults on lines 2, 3, 5 and 6.
  const pasted = '; faults\n LD A B\n\tEND\tX\'\n\tNOP\n\tRETI\t1\n\tDSEG\t\'\n';

  test('a click on a marker line selects its faulty source line, the focus kept; the gutters mark the faulty lines', async () => {
    const page = await openPage();
    await typeSource(page, pasted);
    const native = runNative(Buffer.from(pasted, 'latin1'), 'output.inp');
    const outputLines = latin1(native.output).split('\r\n');
    const map = await lineMap(page);
    const faults = nativeFaults(native.diagnostics);
    for (const fault of faults) {
      const [first, count] = map[fault.line - 1];
      const marker = first + count - 1;
      assert.match(outputLines[marker - 1], new RegExp(`\\^ ${fault.code}$`));
      await page.mouse.move(0, 0);
      await page.$eval('#faults-title', (title) => title.click()); // nothing selected, no focus in the source
      await page.evaluate(() => document.activeElement.blur());
      const { x, y } = await lineSpot(page, 'output', marker);
      await page.mouse.click(x, y);
      // The source line selected, the focus left in the output (so that Ctrl+F searches the output).
      assert.equal(await page.evaluate(() => window.varnoske.selection('source')), pasted.split('\n')[fault.line - 1]);
      assert.equal(await focusedPane(page), 'output');
      assert.deepEqual(await highlights(page), [`${fault.line}-${fault.line}`, `${marker}-${marker}`]);
    }
    // Both gutters: a mark beside each faulty line, its meaning as title; in
    // the output beside each of the line's output lines.
    const title = (fault) => `Line ${fault.line}: error ${fault.code} \u2014 ${fault.meaning}`;
    assert.deepEqual(await marksOf(page, 'source'),
      faults.map((fault) => ({ title: title(fault), kind: 'fault', line: fault.line })));
    assert.deepEqual(await marksOf(page, 'output'), faults.flatMap((fault) => {
      const [first, count] = map[fault.line - 1];
      return Array.from({ length: count }, (_, i) => ({ title: title(fault), kind: 'fault', line: first + i }));
    }));
    // The line numbers of a faulty line stand on the fault's band.
    const banded = await page.$$eval('#source .cm-lineNumbers .cm-band-fault', (all) => all.map((n) => Number(n.textContent)));
    assert.deepEqual(banded, faults.map((fault) => fault.line));
    // And the source carries them as the editor's diagnostics: a mark on the
    // line, the meaning on hover.
    assert.equal(await page.locator('#source .cm-lintRange-error').count(), faults.length);
    const spot = await page.locator('#source .cm-lintRange-error').first().boundingBox();
    await page.mouse.move(spot.x + 4, spot.y + spot.height / 2);
    await page.waitForSelector('.cm-tooltip-lint');
    assert.match(await text(page, '.cm-tooltip-lint'), new RegExp(title(faults[0])));
    await page.close();
  });

  test('F8 and Shift+F8 walk the faults, round at the ends, in the source and in the output', async () => {
    const page = await openPage();
    await typeSource(page, pasted);
    const map = await lineMap(page);
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Home');
    // The caret at the start of each faulty line in turn, with nothing selected.
    for (const line of [2, 3, 5, 6, 2]) {
      await page.keyboard.press('F8');
      assert.deepEqual([await caret(page), await page.evaluate(() => window.varnoske.selection())], [[line, 1], '']);
      assert.equal((await highlights(page))[0], `${line}-${line}`);
    }
    for (const line of [6, 5]) {
      await page.keyboard.press('Shift+F8');
      assert.deepEqual(await caret(page), [line, 1]);
    }
    await focusPane(page, 'output');
    await page.keyboard.press('Home');
    for (const line of [2, 3]) {
      await page.keyboard.press('F8');
      const first = map[line - 1][0];
      assert.deepEqual(await highlights(page), [`${line}-${line}`, `${first}-${first}`]);
    }
    assert.equal(await focusedPane(page), 'output');
    await page.close();
  });

  // What a screen reader hears of F8: the polite live region's words.
  const heard = (page) => page.$eval('#announcement', (region) => ({
    live: region.getAttribute('aria-live'), words: region.textContent.replace(/\u00a0$/, ''),
  }));

  test('F8 and Shift+F8 say the line and the meaning of each of its faults and warnings, in the program\'s words', async () => {
    const page = await openPage();
    await typeSource(page, pasted);
    const faults = nativeFaults(runNative(Buffer.from(pasted, 'latin1'), 'output.inp').diagnostics);
    const said = (line) => `Line ${line}: ` + faults.filter((fault) => fault.line === line)
      .map((fault) => `${fault.meaning} (error ${fault.code})`).join('; ');
    assert.deepEqual(await heard(page), { live: 'polite', words: '' });
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Home');
    for (const [key, line] of [['F8', 2], ['F8', 3], ['Shift+F8', 2], ['Shift+F8', 6]]) {
      await page.keyboard.press(key);
      assert.deepEqual([await caret(page), await heard(page)], [[line, 1], { live: 'polite', words: said(line) }], key);
    }
    // From the output too, where the caret goes to the line's first output line.
    await focusPane(page, 'output');
    await page.keyboard.press('Home');
    await page.keyboard.press('F8');
    assert.equal((await heard(page)).words, said(2));
    // A line with a fault and lines cut for their length: each row of the
    // line said, the fault first; the only faulty line said again at each F8.
    const long = '; long lines\n LD A B ;' + 'x'.repeat(300) + '\n\tNOP\n';
    await typeSource(page, long);
    const native = runNative(Buffer.from(long, 'latin1'), 'output.inp');
    const [fault] = nativeFaults(native.diagnostics);
    const warnings = Array.from(native.diagnostics.matchAll(/^OUTPUT\.INP:2: warning: (.*?)\r?$/gmi), ([, words]) => words);
    assert.ok(warnings.length > 0);
    const words = [`Line 2: ${fault.meaning} (error ${fault.code})`, ...warnings.map((w) => 'warning: ' + w)].join('; ');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Home');
    const texts = [];
    for (const key of ['F8', 'F8']) {
      await page.keyboard.press(key);
      assert.deepEqual([await caret(page), (await heard(page)).words], [[2, 1], words]);
      texts.push(await page.$eval('#announcement', (region) => region.textContent));
    }
    assert.notEqual(texts[0], texts[1]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Copy output and Ctrl+A in the output give the output text', async () => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await openPage();
    await chooseExample(page, 'traffic.inp');
    const expected = latin1(runNative(exampleBytes('traffic.inp'), 'traffic.inp').output);
    await page.click('#copy');
    await page.waitForFunction(() => /clipboard/.test(document.getElementById('status').textContent));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
    // Ctrl+A selects the output and nothing else; Ctrl+C copies it.
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await focusPane(page, 'output');
    await page.keyboard.press('Control+A');
    // The pane holds the lines; the last line end is the file's.
    assert.equal(await page.evaluate(() => window.varnoske.selection()), expected.replace(/\r\n$/, ''));
    assert.equal(await focusedPane(page), 'output');
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
    await context.clearPermissions();
    await page.close();
  });

  test('light and dark: the page follows the system; text stays readable on every tint and mark', async () => {
    const page = await openPage();
    const contrast = contrastOf;
    const grounds = {};
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      const colours = await cssColours(page, ['ink', 'panel', 'bg', 'code-bg', 'tint-0', 'tint-1', 'tint-2', 'tint-3',
        'lit', 'fault', 'fault-band', 'warning', 'warning-band', 'gutter-ink', 'gutter-bg', 'muted', 'accent',
        'on-accent', ...TOKEN_KINDS.map((kind) => 'tk-' + kind)]);
      grounds[scheme] = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const pairs = [['ink', 'code-bg'], ['ink', 'tint-0'], ['ink', 'tint-1'], ['ink', 'tint-2'], ['ink', 'tint-3'],
        ['ink', 'lit'], ['ink', 'panel'], ['muted', 'panel'], ['fault', 'panel'], ['warning', 'panel'],
        ['gutter-ink', 'gutter-bg'], ['gutter-ink', 'fault-band'], ['gutter-ink', 'warning-band'], ['on-accent', 'accent']];
      for (const [ink, ground] of pairs) {
        assert.ok(contrast(colours[ink], colours[ground]) >= 4.5,
          `${scheme}: --${ink} on --${ground}: ${contrast(colours[ink], colours[ground]).toFixed(2)}`);
      }
      // Every kind of token on the ground, on every tint and on the lit line.
      for (const kind of TOKEN_KINDS) {
        for (const ground of ['code-bg', 'tint-0', 'tint-1', 'tint-2', 'tint-3', 'lit']) {
          const ink = colours[`tk-${kind}`];
          assert.ok(contrast(ink, colours[ground]) >= 4.5, `${scheme}: --tk-${kind} on --${ground}: ${contrast(ink, colours[ground]).toFixed(2)}`);
        }
      }
      // Neighbouring tints differ, and the lit line stands out from them.
      for (let i = 0; i < 4; ++i) {
        assert.notEqual(colours[`tint-${i}`], colours[`tint-${(i + 1) % 4}`]);
        assert.ok(contrast(colours.lit, colours[`tint-${i}`]) > 1.3, `${scheme}: the lit line on tint ${i}`);
      }
      assert.equal(relativeLuminance(rgbOf(colours.bg)) < 0.1, scheme === 'dark');
    }
    assert.notEqual(grounds.light, grounds.dark);
    await page.screenshot({ path: screenshotPath.replace(/\.png$/, '-dark.png'), fullPage: true });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('files and names', () => {
  test('opening a file names the run and the saved output after it', async () => {
    const page = await openPage();
    const bytes = exampleBytes('blink.inp');
    await openBytes(page, bytes, 'Motor.asm');
    const native = runNative(bytes, 'Motor.asm');
    assert.equal(await consoleOf(page), native.console);
    assert.match(native.console, /Input filename: {2}MOTOR\.ASM\nOutput filename: MOTOR\.OUT\n/);
    assert.equal((await page.$eval('#example', (s) => s.value)), '');
    const saved = await savedFile(page);
    assert.equal(saved.name, 'MOTOR.OUT');
    assert.deepEqual(saved.bytes, native.output);
    await page.close();
  });

  test('a file dropped on the page is opened like a chosen one', async () => {
    const page = await openPage();
    const bytes = exampleBytes('traffic.inp');
    await afterRun(page, () => page.evaluate((content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(content)], 'lights.inp'));
      for (const type of ['dragenter', 'dragover', 'drop']) {
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }
    }, Array.from(bytes)));
    const native = runNative(bytes, 'lights.inp');
    assert.equal(await consoleOf(page), native.console);
    assert.equal(await outputOf(page), latin1(native.output));
    assert.equal(await page.isVisible('#drop-cover'), false);
    await page.close();
  });

  test('pasting over the whole source names it OUTPUT again', async () => {
    const page = await openPage(); // starts with blink.inp
    await focusPane(page, 'source');
    await page.keyboard.press('Control+A');
    await afterRun(page, () => page.keyboard.insertText('\tLD\tA,#1\n'));
    assert.equal(await sourceOf(page), '\tLD\tA,#1\n');
    assert.match(await consoleOf(page), /Input filename: {2}OUTPUT\.INP\nOutput filename: OUTPUT\.OUT\n/);
    assert.equal(await text(page, '#save'), 'Save OUTPUT.OUT');
    await page.close();
  });
});

// The names the program forms, for names of any characters: the page hands
// the name to the translator in UTF-8, which upper-cases a to z and adds
// the extensions over bytes as the command line does, so every other
// character comes back as it went. A control character never reaches a
// name: C0 controls and DEL are shown by their pictures (U+2400 on), C1
// controls and the marks that turn the direction of text by U+FFFD.
describe('names beyond Latin-1', () => {
  const names = [
    ['motor\u2013v2.asm', 'MOTOR\u2013V2.ASM', 'MOTOR\u2013V2.OUT'],
    ['\u6d4b\u8bd5.asm', '\u6d4b\u8bd5.ASM', '\u6d4b\u8bd5.OUT'],
    ['caf\u00e9', 'CAF\u00e9.INP', 'CAF\u00e9.OUT'], // as the program: a to z upper-cased, no other letter
    ['evil\u202etxt.inp', 'EVIL\ufffdTXT.INP', 'EVIL\ufffdTXT.OUT'],
    ['a\u0013b.asm', 'A\u2413B.ASM', 'A\u2413B.OUT'],
    ['tab\there\n.asm', 'TAB\u2409HERE\u240a.ASM', 'TAB\u2409HERE\u240a.OUT'],
    ['del\u007f.x\u0085y', 'DEL\u2421.X\ufffdY', 'DEL\u2421.OUT'],
    ['\ud83d\ude00.asm', '\ud83d\ude00.ASM', '\ud83d\ude00.OUT'],
  ];
  const control = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/;

  test('each name keeps its characters in the output name, the button, the console and the ZIP', async () => {
    const page = await openPage();
    const source = exampleBytes('blink.inp');
    for (const [given, input, output] of names) {
      await afterRun(page, () => page.evaluate(([content, name]) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(content)], name));
        for (const type of ['dragenter', 'dragover', 'drop']) {
          document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }
      }, [Array.from(source), given]));
      assert.equal(await text(page, '#save'), 'Save ' + output, given);
      assert.equal(await text(page, '#names'), input + ' \u2192 ' + output, given);
      assert.ok((await consoleOf(page)).includes('Input filename:  ' + input + '\nOutput filename: ' + output + '\n'), given);
      const saved = await savedFile(page);
      assert.equal(saved.name, output, given);
      assert.deepEqual(saved.bytes, runNative(source, 'blink.inp').output);
    }
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-all')]);
    const entries = Object.keys(unzip(fs.readFileSync(await download.path())));
    for (const [, , output] of names) assert.ok(entries.includes(output), output + ' in ' + entries.join(', '));
    for (const name of entries) assert.doesNotMatch(name, control);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the editors', () => {
  // A token of every kind in each notation: the source's, and the output the
  // program makes of it (with the marker line of the fault in line 5).
  const everyKind = "; every kind\nPORT\tEQU\t0EH\nSTART:\tLD\tA,#'A'\n\tDATA\t1,HIGH(*+2)\n\tLD\tA B\n";
  // Every kind but the marker line in the source, but the location counter (APC, a name) in CALM.
  const kindsOf = {
    source: TOKEN_KINDS.filter((kind) => kind !== 'marker'),
    output: TOKEN_KINDS.filter((kind) => kind !== 'counter'),
  };

  test('a token of each kind has its colour, in both panes and both schemes', async () => {
    const page = await openPage();
    await typeSource(page, everyKind);
    const seen = {};
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      for (const pane of ['source', 'output']) {
        const found = await page.evaluate(([id, kinds]) => {
          const probe = document.createElement('span');
          document.body.append(probe);
          const result = {};
          for (const kind of kinds) {
            const token = document.querySelector(`#${id} .cm-content .tk-${kind}`);
            probe.style.color = `var(--tk-${kind})`;
            result[kind] = token && { text: token.textContent, colour: getComputedStyle(token).color, wanted: getComputedStyle(probe).color };
          }
          probe.remove();
          return result;
        }, [pane, kindsOf[pane]]);
        for (const kind of kindsOf[pane]) {
          assert.ok(found[kind], `${scheme}: no ${kind} in the ${pane}`);
          assert.equal(found[kind].colour, found[kind].wanted, `${scheme}: the ${kind} ${found[kind].text} in the ${pane}`);
          (seen[`${pane} ${kind}`] ||= []).push(found[kind].colour);
        }
      }
    }
    // What each kind is, in the notation: the names come from the translator's tables.
    const tokens = await page.evaluate(() => Object.fromEntries(['source', 'output'].map((id) =>
      [id, Array.from(document.querySelectorAll(`#${id} .cm-content [class^="tk-"]`), (t) => `${t.className.slice(3)} ${t.textContent}`)])));
    for (const token of ['label PORT', 'directive EQU', 'number 0EH', 'label START:', 'mnemonic LD', 'operand A',
      'operand #', "literal 'A'", 'directive DATA', 'operator HIGH', 'counter *', 'comment ; every kind']) {
      assert.ok(tokens.source.includes(token), `source: ${token} in ${tokens.source.join(', ')}`);
    }
    for (const token of ['label PORT', 'directive =', "number 16'E", 'mnemonic MOVE', 'operand #', 'literal "A"',
      'directive .DATA.8', 'operator .SR.', 'marker \t    \t  ^ 42', 'directive .PROC']) {
      assert.ok(tokens.output.includes(token), `output: ${token} in ${tokens.output.join(', ')}`);
    }
    // The schemes differ in every kind.
    for (const [where, colours] of Object.entries(seen)) assert.notEqual(colours[0], colours[1], where);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Ctrl+F finds text in each pane, and replaces in the source', async () => {
    const page = await openPage(); // blink.inp
    for (const [pane, word] of [['source', 'LOOP'], ['output', 'MOVEL']]) {
      await focusPane(page, pane);
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('Control+f');
      const field = `#${pane} .cm-search input[name="search"]`;
      await page.waitForSelector(field);
      await page.keyboard.type(word); // the field has the focus; the panel takes the query as it is typed
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => window.varnoske.selection()), word, pane);
      assert.ok(await page.locator(`#${pane} .cm-searchMatch-selected`).count() >= 1, `${pane}: the match is marked`);
      await page.keyboard.press('Escape');
    }
    // Replace all, in the source: the output follows.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+f');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('LOOP');
    await page.focus('#source .cm-search input[name="replace"]');
    await page.keyboard.type('ROUND');
    await afterRun(page, () => page.click('#source .cm-search button[name="replaceAll"]'));
    assert.ok(!(await sourceOf(page)).includes('LOOP'));
    assert.match(await outputOf(page), /^ROUND:\tMOVE\t\{HL\},A\r\n/m);
    await page.close();
  });

  test('undo after loading an example restores the text before, redo brings it back', async () => {
    const page = await openPage(); // blink.inp
    await typeSource(page, '\tNOP\n');
    await chooseExample(page, 'traffic.inp');
    const traffic = latin1(exampleBytes('traffic.inp')).replace(/\r\n?/g, '\n');
    assert.equal(await sourceOf(page), traffic);
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.equal(await sourceOf(page), '\tNOP\n');
    assert.match(await outputOf(page), /^\tNOP\r\n$/m);
    await afterRun(page, () => page.keyboard.press('Control+y'));
    assert.equal(await sourceOf(page), traffic);
    // The example the page starts with is not a step: the first undo above took back the paste only.
    await page.close();
  });

  test('Ctrl+Alt+G goes to a line', async () => {
    const page = await openPage();
    await chooseExample(page, 'traffic.inp');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Alt+g');
    await page.waitForSelector('#source .cm-goto-line input');
    await page.fill('#source .cm-goto-line input', '300');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('source').dataset.highlight === '300-300');
    assert.deepEqual(await caret(page), [300, 1]);
    assert.equal(await focusedPane(page), 'source');
    const [first] = (await page.evaluate(() => window.varnoske.lineMap()))[299];
    assert.equal(await page.$eval('#output', (output) => output.dataset.highlight).then((lit) => Number(lit.split('-')[0])), first);
    await page.close();
  });

  test('NUL, Ctrl-Z and bytes 0x80-0xFF are shown and saved unchanged; nothing after the Ctrl-Z is tinted', async () => {
    const high = Buffer.from(Array.from({ length: 128 }, (_, i) => 0x80 + i));
    const source = Buffer.concat([
      Buffer.from('; NUL \x00 and high ', 'latin1'), high, Buffer.from('\r\n', 'latin1'),
      Buffer.from('\tDATA\t\'\x00\xe9\',1\r\n\tLD\tA,#1\t; \x80\xa0\xff\r\n', 'latin1'),
      Buffer.from('\tNOP\x1a; after the end\r\n\tLD\tA B\r\n\tNOP\r\n', 'latin1'),
    ]);
    const page = await openPage();
    await openBytes(page, source, 'bytes.inp');
    const native = runNative(source, 'bytes.inp');
    assert.equal(await outputOf(page), latin1(native.output));
    assert.deepEqual((await savedFile(page)).bytes, native.output);
    assert.equal(await sourceOf(page), latin1(source).replace(/\r\n?/g, '\n'));
    // Shown: the bytes without a glyph as marks, their number as title.
    const marks = await page.$$eval('#source .cm-specialChar', (all) => all.map((mark) => mark.title));
    for (const name of ['null', '0x1a', '0x80', '0x9f', '0xa0']) {
      assert.ok(marks.some((title) => title.endsWith(' ' + name)), `${name} in ${marks.join(', ')}`);
    }
    // The translator read four lines, up to the Ctrl-Z; the lines after it carry no tint.
    assert.equal((await page.evaluate(() => window.varnoske.lineMap())).length, 4);
    const tinted = await page.$$eval('#source .cm-content .cm-line', (lines) => lines.map((line) => /cm-tint-/.test(line.className)));
    assert.deepEqual(tinted, [true, true, true, true, false, false, false]);
    // Edited, the text is translated as those bytes, and saved so.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; edited'));
    const edited = Buffer.from(latin1(source).replace(/\r\n?/g, '\n') + '; edited', 'latin1');
    assert.deepEqual((await savedFile(page)).bytes, runNative(edited, 'output.inp').output);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The colours of the source agree with the translator: the page asks the
// translator, started on its own thread, for the tokens of each line its
// translation reads (colours.js, notations.js). Here the page's notations,
// bundled for this process, colour the lines of the fuzzers' corpus and of
// a large generated source, each line also with an odd character or an odd
// token put in at random, and in front of it; the translator's thread, as
// the page carries it, translates them. What it made of each line decides:
// every token coloured is one the output shows translated as its kind is.
describe('the colours and the translator', () => {
  // The odd characters and tokens put into the lines: of names, numbers,
  // radix letters, literals and word operators.
  const ODD = ['_', '?', '@', '$', '.', '1', "'", ':', ' ', '\t', '\xe9', ',', '*', '#', '%', ';', '\xa0', '\f', '\v', 'a',
    '\u0100', "Z'12", "Q'9", '0FFHAND', "H'G1", '12H3', '0A2Q', "'A", "''", 'HIGH ', 'LOW(', '0ABH0CDH', "b'101", '*2'];

  // The lines, then each with an odd one put in at a random place, and a third of them with one in front.
  function corpusOf(lines) {
    let seed = 7;
    const below = (n) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const corpus = [];
    for (const line of lines) {
      corpus.push(line);
      const odd = ODD[below(ODD.length)];
      const at = below(line.length + 1);
      corpus.push(line.slice(0, at) + odd + line.slice(at));
      if (below(3) === 0) corpus.push(odd + line);
    }
    return corpus;
  }

  // The sources: each file of the fuzzers' corpus, then the generated one;
  // a list of lines each, as far as the program reads (up to a Ctrl-Z).
  function sources() {
    const dir = path.join(root, 'fuzz', 'corpus', 'translate_source');
    const files = fs.readdirSync(dir).map((name) => latin1(fs.readFileSync(path.join(dir, name))));
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-colours-'));
    try {
      execFileSync(generator, ['--faults-every', '9', '10000', path.join(scratch, 'corpus.inp')]);
      files.push(fs.readFileSync(path.join(scratch, 'corpus.inp'), 'latin1'));
    } finally {
      fs.rmSync(scratch, { recursive: true, force: true });
    }
    return files.map((text) => corpusOf(text.replace(/\x1a[^]*/, '').replace(/(?:\r\n?|\n)$/, '').split(/\r\n?|\n/)));
  }

  // How the output shows a token of each kind, given its text (as the
  // translator reads it, a ? for a character without a Latin-1 byte): the
  // words it may become. forms: the CALM forms of the vocabularies' names,
  // null for a name kept as written; translated: each token's text
  // translated as an expression.
  function shownAs({ kind, text }, forms, translated) {
    const upper = text.toUpperCase();
    switch (kind) {
      case 'label': case 'comment': return [text];
      // A DATA list of strings alone is all .ASCII lines.
      case 'mnemonic': case 'directive': case 'operand':
        return (forms.get(upper) || [upper]).map((form) => form || text).concat(upper === 'DATA' ? ['.ASCII'] : []);
      case 'counter': return ['APC'];
      case 'literal': // a character literal, or a DATA list's text (a .ASCII line), or passed over as written
        return [text, translated.get(text), '"' + text.replace(/^'|'$/g, '').replace(/"/g, '""') + '"'];
      default: // a number or an operator; of HIGH and LOW what follows their operand
        return [text === '*' ? text : translated.get(text).replace(/^\(\)/, ')')];
    }
  }

  test('every token coloured in a large source is one its translation shows', async () => {
    const { ready, ask } = await translatorThread();
    const { tlcs42, StringStream, description } = await pageNotations();
    assert.ok(ready.faults);
    const forms = new Map();
    for (const rows of Object.values(description.vocabulary)) {
      for (const [name, written] of rows) (forms.get(name) || forms.set(name, []).get(name)).push(written || null);
    }
    const files = sources();
    const coloured = files.map((lines) => tokensOf(tlcs42, StringStream, lines).map((tokens) => tokens.filter((t) => t.kind)));
    // Each text of a number, literal or operator translated once, as the expression of an EQU.
    const texts = Array.from(new Set(coloured.flat(2).filter((t) => /number|literal|operator/.test(t.kind)).map((t) => t.text)));
    const equ = ask({ version: 1, name: 'texts.inp', echo: false, text: texts.map((text) => 'Z EQU ' + text).join('\n') });
    const equLines = equ.outputText.split('\r\n');
    const translated = new Map(texts.map((text, i) => [text, equLines[equ.map[2 * i] - 1].slice('Z = '.length)]));
    const disagreements = [];
    const checked = Object.fromEntries(TOKEN_KINDS.map((kind) => [kind, 0]));
    files.forEach((lines, f) => {
      const run = ask({ version: 1, name: 'corpus.inp', echo: false, text: lines.join('\n') + '\n' });
      assert.equal(run.lineCount, lines.length);
      const output = run.outputText.split('\r\n');
      const cut = new Set(run.warnings.filter((w) => w.kind === 'cut-line').map((w) => w.line));
      lines.forEach((line, i) => {
        if (cut.has(i + 1)) return; // the end of its output was dropped
        const shown = output.slice(run.map[2 * i] - 1, run.map[2 * i] - 1 + run.map[2 * i + 1]).join('\n');
        for (const { kind, text, at } of coloured[f][i]) {
          const token = { kind, at, text: text.replace(/[^\x00-\xff]/g, '?') };
          ++checked[token.kind];
          if (token.at + token.text.length > description.longestLine) disagreements.push(`${token.kind} past the line read: ${JSON.stringify(line)}`);
          if (!shownAs(token, forms, translated).some((form) => form && shown.includes(form))) {
            disagreements.push(`${token.kind} ${JSON.stringify(token.text)} at ${token.at}: ${JSON.stringify(line)} -> ${JSON.stringify(shown)}`);
          }
        }
      });
    });
    for (const kind of TOKEN_KINDS.filter((k) => k !== 'marker')) assert.ok(checked[kind] > 0, 'no ' + kind + ' checked');
    assert.deepEqual(disagreements.slice(0, 20), []);
  });
});

describe('keyboard and labels', () => {
  test('Tab types a TAB in the source; after Esc it moves on', async () => {
    const page = await openPage();
    await typeSource(page, '');
    await focusPane(page, 'source');
    await page.keyboard.type('X:');
    await page.keyboard.press('Tab');
    await page.keyboard.type('LD');
    await page.keyboard.press('Tab');
    await page.keyboard.type('A,@HL');
    assert.equal(await sourceOf(page), 'X:\tLD\tA,@HL');
    await page.waitForFunction(() => /^X:\tMOVE\t\{HL\},A\r\n/m.test(window.varnoske.output()));
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'copy');
    await page.close();
  });

  test('every control has a label', async () => {
    const page = await openPage();
    const unlabelled = await page.$$eval('input, select, textarea, button', (controls) =>
      controls.filter((c) => !(c.labels && c.labels.length) && !c.getAttribute('aria-label') &&
        !c.getAttribute('aria-labelledby') && !c.textContent.trim()).map((c) => c.id || c.outerHTML));
    assert.deepEqual(unlabelled, []);
    await page.close();
  });
});

describe('heard as well as seen', () => {
  // Every change of the words of the status's live region from now on.
  const listen = (page) => page.evaluate(() => {
    const region = document.getElementById('status-said');
    window.said = [];
    // Each change's own words: two changes in one task come in one call.
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === 'characterData') window.said.push(record.target.textContent);
        else if (record.addedNodes.length > 0) window.said.push(Array.from(record.addedNodes, (node) => node.textContent).join(''));
      }
    }).observe(region, { childList: true, characterData: true, subtree: true });
  });
  const saidSince = (page) => page.evaluate(() => window.said.map((words) => words.trim()));
  // The lines of a source as the program counts them: a last line end starts no line.
  const linesOf = (sourceText) => sourceText.split('\n').length - (sourceText.endsWith('\n') ? 1 : 0);

  test('the status says the counts when they change: not the time of each translation, nor "Translating…"', async () => {
    const page = await openPage();
    const start = '; heard\n LD A B\n\tNOP';
    await typeSource(page, start);
    assert.equal(await page.getAttribute('#status', 'role'), null, 'the status line itself is not live');
    assert.equal(await page.getAttribute('#status-said', 'role'), 'status');
    await listen(page);
    // Three words typed, with a pause after each: translated each time, the
    // visible status tells the time of each, and nothing is said.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    const shown = [];
    for (const word of [' ; one', ' two', ' three']) {
      await afterRun(page, () => page.keyboard.type(word));
      await page.evaluate(() => window.varnoske.translated()); // a word typed slowly may take two runs
      shown.push(await text(page, '#status'));
    }
    const counts = `${linesOf(start)} source lines, 1 with a fault`;
    for (const words of shown) assert.match(words, new RegExp(`^${counts}; translated in [\\d.]+ ms\\.$`));
    assert.deepEqual(await saidSince(page), []);
    // A line more: the new counts are said, once, without the time.
    await afterRun(page, () => page.keyboard.type('\n\tNOP'));
    await page.evaluate(() => window.varnoske.translated());
    const more = linesOf(await sourceOf(page));
    assert.equal(more, linesOf(start) + 1);
    assert.deepEqual(await saidSince(page), [`${more} source lines, 1 with a fault.`]);
    // A message is said, and said again when it comes again.
    await page.click('#copy');
    await page.click('#copy');
    await page.waitForFunction(() => window.said.length >= 3); // the clipboard answers later
    const messages = (await saidSince(page)).slice(1);
    assert.equal(messages.length, 2);
    for (const words of messages) assert.match(words, /^The output \(\d+ lines\) is on the clipboard\.$|did not let/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('End comparison and Close, which hide themselves, leave the focus on the output and on the next entry', async () => {
    const page = await openPage();
    await page.setInputFiles('#reference', { name: 'blink.expected', mimeType: 'text/plain', buffer: exampleBytes('blink.expected') });
    await page.waitForFunction(() => window.varnoske.differences() !== null);
    await page.focus('#end-compare');
    await page.keyboard.press('Enter');
    assert.equal(await page.isVisible('#comparison'), false);
    assert.equal(await focusedPane(page), 'output');

    // The example, no longer compared, gives way to the files opened.
    const names = ['a.inp', 'b.inp', 'c.inp', 'd.inp'];
    await openBytes(page, Buffer.from('\tNOP\r\n'), names[0]);
    await page.setInputFiles('#open', names.slice(1).map((name) => ({ name, mimeType: 'text/plain', buffer: Buffer.from('\tNOP\r\n') })));
    await page.waitForFunction(() => document.querySelectorAll('#files li').length === 4);
    const focusedEntry = () => page.evaluate(() => (document.activeElement.matches('#files button[data-index]')
      ? document.activeElement.querySelector('.file-name').textContent : document.activeElement.tagName));
    // Each Close by the keys, and the entry that has the focus after it: the
    // next one, or the one before at the end of the list; the shown one too.
    // The last by a click that focuses nothing, as some browsers click a button.
    for (const [closed, focused, byKeys] of [['b.inp', 'c.inp', true], ['d.inp', 'c.inp', true], ['c.inp', 'a.inp', false]]) {
      const close = `#files button[data-close][aria-label="Close ${closed}"]`;
      if (byKeys) {
        await page.focus(close);
        await page.keyboard.press('Enter');
      } else {
        await page.$eval(close, (button) => { document.activeElement.blur(); button.click(); });
      }
      await page.waitForFunction((name) => ![...document.querySelectorAll('#files .file-name')].some((n) => n.textContent === name), closed);
      assert.equal(await focusedEntry(), focused, `after closing ${closed}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('readable everywhere', () => {
  const axeSource = fs.readFileSync(path.join(root, 'web', 'test', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  const violations = async (page) => page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ') + ' ' + n.failureSummary).join('; ')}`);
  });

  test('axe-core finds no violation in light and in dark, with a fault shown and with the panels open in both panes', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    await page.evaluate(axeSource);
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      // A fault: its row, its marks and bands, its diagnostic with the tooltip open, the lit pair.
      await showDiagnostic(page);
      assert.deepEqual(await violations(page), [], `${scheme}, a fault shown`);
      // Search (and replace) in both panes, go to line in the source, each with a match.
      await openPanels(page);
      assert.equal(await page.locator('.cm-panel').count(), 3);
      assert.deepEqual(await violations(page), [], `${scheme}, the panels open`);
      await page.keyboard.press('Escape');
      for (const pane of ['source', 'output']) {
        await focusPane(page, pane);
        await page.keyboard.press('Escape');
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('panels, tooltips, selection, matches and focus rings keep their contrast in both schemes', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    const figures = [];
    const atLeast = (what, ratio, floor) => {
      figures.push(`${what} ${ratio.toFixed(2)}`);
      assert.ok(ratio >= floor, `${what}: ${ratio.toFixed(2)} < ${floor}`);
    };
    const grounds = ['code-bg', 'tint-0', 'tint-1', 'tint-2', 'tint-3', 'lit'];
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      const colours = await cssColours(page, ['panel', 'bg', 'row-hover', 'focus', 'selection', 'match', 'match-edge',
        'field-edge', ...grounds, 'ink', ...TOKEN_KINDS.map((kind) => 'tk-' + kind)]);
      // Text on the selection and on a match; the match's edge on every line's ground.
      for (const ground of ['selection', 'match']) {
        for (const ink of ['ink', ...TOKEN_KINDS.map((kind) => 'tk-' + kind)]) {
          atLeast(`${scheme}: --${ink} on --${ground}`, contrastOf(colours[ink], colours[ground]), 4.5);
        }
      }
      for (const ground of grounds) {
        atLeast(`${scheme}: the match's edge on --${ground}`, contrastOf(colours['match-edge'], colours[ground]), 3);
        atLeast(`${scheme}: the current match's edge on --${ground}`, contrastOf(colours.focus, colours[ground]), 3);
      }
      // The focus ring on what it stands on: the page, a panel, a hovered fault row.
      for (const ground of ['panel', 'bg', 'row-hover']) {
        atLeast(`${scheme}: the focus ring on --${ground}`, contrastOf(colours.focus, colours[ground]), 3);
      }
      atLeast(`${scheme}: a text field's edge on the panel`, contrastOf(colours['field-edge'], colours.panel), 3);

      // What the panels and the tooltip show, as drawn.
      await showDiagnostic(page);
      const tooltip = await page.$eval('.cm-tooltip-lint .cm-diagnostic', (words) => {
        let ground = 'rgba(0, 0, 0, 0)';
        for (let e = words; e && ground === 'rgba(0, 0, 0, 0)'; e = e.parentElement) ground = getComputedStyle(e).backgroundColor;
        return { ink: getComputedStyle(words).color, ground };
      });
      atLeast(`${scheme}: the diagnostic's tooltip`, contrastOf(tooltip.ink, tooltip.ground), 4.5);
      await openPanels(page);
      const drawn = await page.evaluate(() => {
        const style = (element) => getComputedStyle(element);
        const groundOf = (element) => {
          for (let e = element; e; e = e.parentElement) {
            const colour = style(e).backgroundColor;
            if (colour !== 'rgba(0, 0, 0, 0)') return colour;
          }
          return 'rgb(255, 255, 255)';
        };
        const parts = [];
        for (const element of document.querySelectorAll('.cm-panel input:not([type="checkbox"]), .cm-panel button, .cm-panel label')) {
          parts.push({ what: element.outerHTML.slice(0, 60), ink: style(element).color, ground: groundOf(element) });
        }
        return parts;
      });
      assert.ok(drawn.length >= 12, 'fields, buttons and labels in the panels');
      for (const part of drawn) atLeast(`${scheme}: ${part.what}`, contrastOf(part.ink, part.ground), 4.5);
      await page.keyboard.press('Escape');

      // The focus ring of a pane stands outside its box, where no gutter covers it.
      await focusPane(page, 'source');
      const ring = await page.$eval('#source', (pane) => {
        const style = getComputedStyle(pane);
        const box = pane.getBoundingClientRect();
        const offset = parseFloat(style.outlineOffset);
        const spot = document.elementFromPoint(box.left - offset - 1, box.top + box.height / 2);
        return { style: style.outlineStyle, width: parseFloat(style.outlineWidth), offset, colour: style.outlineColor,
          under: spot ? getComputedStyle(spot).backgroundColor : '', inGutter: !!(spot && spot.closest('.cm-gutters')) };
      });
      assert.equal(ring.style, 'solid');
      assert.ok(ring.width >= 2 && ring.offset >= 0 && !ring.inGutter, JSON.stringify(ring));
      atLeast(`${scheme}: a pane's focus ring on what surrounds it`, contrastOf(ring.colour, ring.under), 3);

      // A match on the lit line (the caret's) and on a tinted line: its own ground and an edge of 3:1.
      await page.keyboard.press('Escape');
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('ArrowDown'); // line 2 lit
      await page.mouse.move(0, 0);
      await page.keyboard.press('Control+f');
      await page.keyboard.type('LD');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Escape');
      const matches = await page.evaluate(() => Array.from(document.querySelectorAll('#output .cm-searchMatch, #source .cm-searchMatch, #source .cm-selectedText'), (match) => {
        const line = match.closest('.cm-line');
        return { lit: line.classList.contains('cm-lit'), ground: getComputedStyle(match).backgroundColor,
          edge: getComputedStyle(match).outlineColor, edgeWidth: parseFloat(getComputedStyle(match).outlineWidth),
          line: getComputedStyle(line).backgroundColor, ink: getComputedStyle(match.querySelector('[class^="tk-"]') || match).color };
      }));
      assert.ok(matches.length >= 1, 'a match or the selection on the lit line');
      for (const match of matches) {
        assert.notEqual(match.ground, match.line, 'the match has a ground of its own');
        atLeast(`${scheme}: a token on a match or selection ${match.lit ? 'on the lit line' : ''}`, contrastOf(match.ink, match.ground), 4.5);
      }
    }
    // The lowest ratios measured, for the record.
    const lowest = figures.slice().sort((p, q) => Number(p.split(' ').pop()) - Number(q.split(' ').pop()));
    console.log(`contrast (the 12 lowest of ${figures.length}): ${lowest.slice(0, 12).join('; ')}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('forced colours: the fault marks, the bands, the lit pair, the selection and the lines that differ stay visible', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    await page.emulateMedia({ forcedColors: 'active' });
    assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
    // The pointer on the faulty line: it and its output lines lit.
    const box = await page.locator('#source .cm-line').nth(1).boundingBox();
    await page.mouse.move(box.x + 40, box.y + box.height / 2);
    await page.waitForFunction(() => document.getElementById('source').dataset.highlight === '2-2');
    const seen = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {
        tint: style('#source .cm-line.cm-tint-0').backgroundColor,
        content: style('#source .cm-line:not(.cm-lit)').backgroundColor,
        gutter: style('#source .cm-gutters').backgroundColor,
        mark: style('#source .mark.fault').backgroundColor,
        band: style('#source .cm-band-fault').backgroundColor,
        bandInk: style('#source .cm-band-fault').color,
        outputMark: style('#output .mark.fault').backgroundColor,
        lit: ['source', 'output'].map((id) => {
          const line = style(`#${id} .cm-line.cm-lit`);
          return { outline: line.outlineStyle, width: parseFloat(line.outlineWidth), colour: line.outlineColor, ground: line.backgroundColor };
        }),
      };
    });
    // The system's colours are in force: a tint is gone to the plain ground...
    assert.equal(seen.tint, seen.content);
    // ...but a fault mark stands out of its gutter, the band behind the number, and each lit line has an edge.
    assert.ok(contrastOf(seen.mark, seen.gutter) >= 3, JSON.stringify(seen));
    assert.ok(contrastOf(seen.outputMark, seen.gutter) >= 3, JSON.stringify(seen));
    assert.ok(contrastOf(seen.band, seen.gutter) >= 3 && contrastOf(seen.bandInk, seen.band) >= 4.5, JSON.stringify(seen));
    for (const lit of seen.lit) {
      assert.equal(lit.outline, 'solid');
      assert.ok(lit.width >= 2 && contrastOf(lit.colour, lit.ground) >= 3, JSON.stringify(lit));
    }
    // The selected text in the system's highlight.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+a');
    const selected = await page.$eval('#source .cm-selectedText', (mark) => ({
      ground: getComputedStyle(mark).backgroundColor, ink: getComputedStyle(mark.querySelector('[class^="tk-"]') || mark).color,
      line: getComputedStyle(mark.closest('.cm-line')).backgroundColor }));
    assert.ok(contrastOf(selected.ground, selected.line) >= 3 && contrastOf(selected.ink, selected.ground) >= 4.5, JSON.stringify(selected));
    // A comparison whose reference has the output's second line otherwise:
    // that line keeps an edge and its gutter mark, and the reference's line
    // shown under it an edge of its own and its mark.
    const reference = (await outputOf(page)).split('\r\n');
    reference[1] += ' ; as it was';
    await page.setInputFiles('#reference', { name: 'earlier.out', mimeType: 'text/plain', buffer: Buffer.from(reference.join('\r\n'), 'latin1') });
    await page.waitForFunction(() => window.varnoske.differences() === 1 && document.querySelector('#output .cm-deletedLineGutter'));
    const compared = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const edge = (selector) => {
        const element = style(selector);
        return { style: element.borderLeftStyle, width: parseFloat(element.borderLeftWidth), colour: element.borderLeftColor };
      };
      return {
        ground: style('#output .cm-editor').backgroundColor, gutter: style('#output .cm-gutters').backgroundColor,
        line: edge('#output .cm-changedLine'), chunk: edge('#output .cm-deletedChunk'), shadow: style('#output .cm-changedLine').boxShadow,
        marks: ['#output .cm-changedLineGutter', '#output .cm-deletedLineGutter'].map((selector) => style(selector).backgroundColor),
      };
    });
    assert.equal(compared.shadow, 'none', 'the shadow that marks the line unforced is gone, as the edge must not be');
    for (const edge of [compared.line, compared.chunk]) {
      assert.ok(edge.style !== 'none' && edge.width >= 2 && contrastOf(edge.colour, compared.ground) >= 3, JSON.stringify(compared));
    }
    for (const mark of compared.marks) assert.ok(contrastOf(mark, compared.gutter) >= 3, JSON.stringify(compared));
    await page.emulateMedia({ forcedColors: 'none' });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Lines wider than the panes: a pane that scrolls sideways must be reachable
  // by keys, and checkers must see that it is.
  const long = `\tLD\tA,#1\t; ${'a long comment '.repeat(20)}`.slice(0, 300);
  const sources = [
    ['blink.inp', latin1(exampleBytes('blink.inp'))],
    ['traffic.inp', latin1(exampleBytes('traffic.inp'))],
    ['a fault', withFault],
    ['a 300-character line', `; before\n${long}\n\tNOP\n`],
  ];
  const wide = (page, pane) => page.$eval(`#${pane} .cm-scroller`, (s) => s.scrollWidth > s.clientWidth);

  for (const [viewport, size] of [['1280x800', { width: 1280, height: 800 }], ['a phone', { width: 390, height: 844 }]]) {
    test(`axe-core finds no violation at ${viewport}, in light and in dark, with the page tests' sources, a 300-character line and a comparison`, async () => {
      const page = await openPage();
      await page.setViewportSize(size);
      await page.evaluate(axeSource);
      for (const [what, source] of sources) {
        await typeSource(page, source);
        await page.evaluate(() => window.varnoske.translated());
        if (what === 'a 300-character line') {
          for (const pane of ['source', 'output']) assert.equal(await wide(page, pane), true, `${pane} scrolls sideways`);
          // A reference whose long line differs: shown under the output's.
          const lines = (await outputOf(page)).split('\r\n');
          lines[2] = lines[2].replace('long', 'wide');
          await page.setInputFiles('#reference', { name: 'wide.out', mimeType: 'text/plain', buffer: Buffer.from(lines.join('\r\n')) });
          await page.waitForFunction(() => window.varnoske.differences() === 1);
        }
        for (const scheme of ['light', 'dark']) {
          await page.emulateMedia({ colorScheme: scheme });
          assert.deepEqual(await violations(page), [], `${viewport}, ${scheme}, ${what}`);
        }
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('nothing lost', () => {
  const keptWhere = (page) => page.evaluate(() => window.varnoske.kept());
  const names = (page) => text(page, '#names');
  async function savedSource(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-source')]);
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
  }
  // Whether closing the page asks first: it is closed, and a question is counted.
  async function closeAsks(page) {
    let asked = false;
    page.once('dialog', (dialog) => {
      asked = dialog.type() === 'beforeunload';
      dialog.accept();
    });
    await page.close({ runBeforeUnload: true });
    await page.waitForEvent('close').catch(() => {});
    return asked;
  }

  test('the source is kept as it changes, restored when the page opens again, and started afresh', async () => {
    const opened = Buffer.from('; motor\r\n\tLD\tA,#1\r\n', 'latin1');
    let page = await openPage();
    await openBytes(page, opened, 'Motor.asm');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('\tNOP'));
    assert.equal(await keptWhere(page), 'indexeddb');
    assert.equal(await closeAsks(page), true, 'edits not saved to a file: closing asks');

    // Opened again: the text, its name, edited (translated as the text), and closing still asks.
    page = await openPage({ kept: true });
    const edited = '; motor\n\tLD\tA,#1\n\tNOP';
    assert.equal(await sourceOf(page), edited);
    assert.equal(await names(page), 'MOTOR.ASM \u2192 MOTOR.OUT');
    assert.equal(await outputOf(page), latin1(runNative(Buffer.from(edited, 'latin1'), 'Motor.asm').output));
    assert.match(await text(page, '#status'), /Motor\.asm/);
    // Saved as the file it came from: its name, its line ends (CR LF).
    const saved = await savedSource(page);
    assert.deepEqual([saved.name, latin1(saved.bytes)], ['Motor.asm', '; motor\r\n\tLD\tA,#1\r\n\tNOP']);
    assert.equal(await keptWhere(page), 'indexeddb');
    // Start afresh: an empty source, unnamed; undo brings the last one back.
    await afterRun(page, () => page.click('#start-afresh'));
    assert.equal(await sourceOf(page), '');
    assert.equal(await names(page), 'OUTPUT.INP \u2192 OUTPUT.OUT');
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.equal(await sourceOf(page), edited);
    await afterRun(page, () => page.keyboard.press('Control+y'));
    assert.equal(await sourceOf(page), '');
    await keptWhere(page);
    assert.equal(await closeAsks(page), false, 'nothing to lose: closing does not ask');
    page = await openPage({ kept: true });
    assert.equal(await sourceOf(page), '');

    // A file kept unedited comes back as its bytes: its CR line ends translated and saved as they were.
    const crOnly = Buffer.from('; cr only\r\tLD\tA,#2\r\tEND\r', 'latin1');
    await openBytes(page, crOnly, 'cr.inp');
    await keptWhere(page);
    await page.close();
    page = await openPage({ kept: true });
    assert.equal(await outputOf(page), latin1(runNative(crOnly, 'cr.inp').output));
    assert.deepEqual(await savedSource(page), { name: 'cr.inp', bytes: crOnly });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Save source: the bytes as opened, edited text as Latin-1 with the line ends of the file or CR LF', async () => {
    const page = await openPage();
    // Unedited: the bytes as opened, NUL, Ctrl-Z and bytes 0x80-0xFF included.
    const odd = Buffer.concat([Buffer.from('; odd \x00\x1a\xe9\xff\n\tLD\tA,#1\n', 'latin1'), Buffer.from([0x80, 0x0a])]);
    await openBytes(page, odd, 'odd.inp');
    assert.deepEqual(await savedSource(page), { name: 'odd.inp', bytes: odd });
    // Edited: LF line ends as the file had, a character beyond Latin-1 as '?'.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('\tDATA\t\u2018OK\u2019'));
    assert.deepEqual(latin1((await savedSource(page)).bytes), latin1(odd) + "\tDATA\t?OK?");
    // Typed over the whole: OUTPUT.INP, CR LF.
    await typeSource(page, '\tNOP\n\tEND\n');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; end'));
    assert.deepEqual(await savedSource(page), { name: 'OUTPUT.INP', bytes: Buffer.from('\tNOP\r\n\tEND\r\n; end', 'latin1') });
    await page.close();
  });

  test('a source larger than localStorage holds is kept in IndexedDB and restored', async () => {
    // 50,000 comment lines of 250 characters: 12.6 MB, well past localStorage's 5 MB or so.
    const bytes = Buffer.from((';' + 'x'.repeat(247) + '\r\n').repeat(50000) + '\tLD\tA B\r\n', 'latin1');
    let page = await openPage();
    await openBytes(page, bytes, 'big.inp');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; end'));
    assert.equal(await keptWhere(page), 'indexeddb');
    await page.close();
    page = await openPage({ kept: true });
    const restored = await page.evaluate(() => window.varnoske.source());
    assert.equal(restored, latin1(bytes).replace(/\r\n/g, '\n') + '; end');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Storage that refuses values over a size, as a full one does: IndexedDB
  // over 1 MB, localStorage over 3 MB (its characters).
  const smallStorage = () => {
    const refuse = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (value && ((value.bytes && value.bytes.length > 1e6) || (value.text && value.text.length > 1e6))) refuse();
      return put.call(this, value, key);
    };
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (String(value).length > 3e6) refuse();
      return setItem.call(this, key, value);
    };
  };

  test('where IndexedDB refuses it localStorage keeps it; where neither does, the page says so and keeps the pane', async () => {
    const lines = (n) => (';' + 'y'.repeat(98) + '\n').repeat(n);
    let page = await openPage({ beforeScripts: smallStorage });
    await typeSource(page, lines(20000)); // 2 MB
    assert.equal(await keptWhere(page), 'localstorage');
    assert.match(await text(page, '#kept'), /^Kept in this browser/);
    await page.close();
    page = await openPage({ kept: true, beforeScripts: smallStorage });
    assert.equal(await sourceOf(page), lines(20000));
    // 4 MB: neither takes it. The page says so; the pane keeps it all, and the output follows.
    await typeSource(page, lines(40000));
    assert.equal(await keptWhere(page), 'none');
    assert.match(await text(page, '#kept'),
      /^Not kept: 3\.8 MB is more than this browser allows for this page; the copy kept at \d\d:\d\d is still there\.$/);
    assert.equal((await sourceOf(page)).length, 4e6);
    assert.equal((await outputOf(page)).length, latin1(runNative(Buffer.from(lines(40000), 'latin1'), 'output.inp').output).length);
    // Back under the limits, it is kept again.
    await typeSource(page, '\tNOP\n');
    assert.equal(await keptWhere(page), 'indexeddb');
    assert.match(await text(page, '#kept'), /^Kept in this browser/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Storage that refuses a write, and two pages writing the same project.
  const entryNames = (page) => page.$$eval('#files li', (items) => items.map((item) => item.querySelector('.file-name').textContent));
  const keptNote = (page) => text(page, '#kept');
  // Each store throws the error named in window.refuse (null: none) at a write of the kept project.
  const refusing = (refuse) => ({
    content: `(${(initial) => {
      window.refuse = initial;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.refuse.indexeddb) throw new DOMException('The write was refused.', window.refuse.indexeddb);
        return put.apply(this, args);
      };
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.refuse.localstorage && String(key).startsWith('varnoske.')) {
          throw new DOMException('The write was refused.', window.refuse.localstorage);
        }
        return setItem.call(this, key, value);
      };
    }})(${JSON.stringify(refuse)})`,
  });
  const size = (bytes) => (bytes < 1048576 ? (bytes / 1024).toFixed(1) + ' KB' : (bytes / 1048576).toFixed(1) + ' MB');
  const reasons = {
    QuotaExceededError: (bytes) => size(bytes) + ' is more than this browser allows for this page',
    UnknownError: () => 'this browser refused to keep it (The write was refused)',
  };

  // Where the last good copy is (IndexedDB, or localStorage where IndexedDB
  // refuses everything) × why the next write is refused.
  for (const [where, error] of [['indexeddb', 'QuotaExceededError'], ['indexeddb', 'UnknownError'],
    ['localstorage', 'QuotaExceededError']]) {
    test(`a write refused (${error}) leaves the copy kept in ${where} as it was`, async () => {
      const refuse = { indexeddb: where === 'localstorage' ? 'QuotaExceededError' : null, localstorage: null };
      let page = await openPage({ beforeScripts: refusing(refuse) });
      // The two-file project: two opened, Long.asm of 30,000 bytes shown.
      const opened = Buffer.from((';' + 'z'.repeat(58) + '\r\n').repeat(500), 'latin1');
      const short = Buffer.from('\tNOP\r\n', 'latin1');
      await afterRun(page, () => page.setInputFiles('#open', [['Long.asm', opened], ['Short.asm', short]]
        .map(([name, bytes]) => ({ name, mimeType: 'text/plain', buffer: bytes }))));
      assert.equal(await keptWhere(page), where);
      const keptAt = await keptNote(page);
      assert.equal(keptAt, 'Kept in this browser.');

      // Now both stores refuse: an edit is not kept, and the note says why, how much, and what is kept.
      await page.evaluate((name) => { window.refuse = { indexeddb: name, localstorage: name }; }, error);
      await focusPane(page, 'source');
      await page.keyboard.press('Control+End');
      await afterRun(page, () => page.keyboard.type('; lost'));
      assert.equal(await keptWhere(page), 'none');
      const projectSize = opened.length - 500 + '; lost'.length + short.length; // edited: LF line ends
      const note = await keptNote(page);
      assert.ok(note.startsWith('Not kept: ' + reasons[error](projectSize) + '; the copy kept at '), note);
      assert.match(note, /the copy kept at \d\d:\d\d is still there\.$/);
      assert.ok(!/0\.0 MB/.test(note), note);
      await page.close();

      // Opened again: the two files as last kept, Long.asm unedited.
      page = await openPage({ kept: true });
      assert.deepEqual(await entryNames(page), ['Long.asm', 'Short.asm']);
      assert.equal(await sourceOf(page), latin1(opened).replace(/\r\n/g, '\n'));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('without IndexedDB, localStorage refusing a source past its own limit keeps the copy before', async () => {
    const noDatabase = () => { delete window.indexedDB; };
    const lines = (n, c) => (';' + c.repeat(98) + '\n').repeat(n);
    let page = await openPage({ beforeScripts: noDatabase });
    await typeSource(page, lines(10000, 'k')); // 1 MB
    assert.equal(await keptWhere(page), 'localstorage');
    // 8 MB: past the 5 million characters or so that localStorage holds for a page.
    await typeSource(page, lines(80000, 'x'));
    assert.equal(await keptWhere(page), 'none');
    assert.match(await keptNote(page), new RegExp('^Not kept: ' + size(8e6).replace('.', '\\.')
      + ' is more than this browser allows for this page; the copy kept at \\d\\d:\\d\\d is still there\\.$'));
    await page.close();
    page = await openPage({ kept: true, beforeScripts: noDatabase });
    assert.equal(await sourceOf(page), lines(10000, 'k'));
    await page.close();
  });

  // Two pages of one browser, each adding a file. The second page's write
  // must not drop the first's file without a word: it is told, and keeps
  // its own only when asked. With BroadcastChannel the word comes as soon
  // as the other page writes; without, at the page's own next write.
  for (const channel of [true, false]) {
    test(`two tabs each add a file: the later one is told, and chooses (${channel ? 'with' : 'without'} BroadcastChannel)`, async () => {
      const noChannel = channel ? null : () => { delete window.BroadcastChannel; };
      const earlier = await openPage(); // clears what earlier tests kept, and keeps blink.inp
      assert.equal(await keptWhere(earlier), 'indexeddb');
      await earlier.close();
      // Each tab's untouched example gives way to the file it opens.
      const first = await openPage({ kept: true, beforeScripts: noChannel });
      assert.deepEqual(await entryNames(first), ['blink.inp']);
      const second = await openPage({ kept: true, beforeScripts: noChannel });
      assert.deepEqual(await entryNames(second), ['blink.inp']);
      const one = Buffer.from('; one\r\n\tNOP\r\n', 'latin1');
      const two = Buffer.from('; two\r\n\tNOP\r\n', 'latin1');
      await openBytes(first, one, 'one.inp');
      assert.equal(await keptWhere(first), 'indexeddb');
      if (channel) await second.waitForSelector('#kept[data-kept="elsewhere"]');
      else assert.notEqual(await second.$eval('#kept', (kept) => kept.dataset.kept), 'elsewhere');
      await openBytes(second, two, 'two.inp');
      assert.equal(await keptWhere(second), 'elsewhere');
      assert.equal(await keptNote(second), 'This project was changed in another tab: reload it, or keep yours.');
      assert.equal(await second.isVisible('#elsewhere'), true);
      assert.equal(await first.isVisible('#elsewhere'), false);

      // A third page sees the first's files: the second wrote nothing over them.
      const third = await openPage({ kept: true });
      assert.deepEqual(await entryNames(third), ['one.inp']);
      await third.close();

      // Keep yours: the second's files are kept, and the first is told in its turn, at once or when it writes.
      await second.click('#keep-mine');
      assert.equal(await keptWhere(second), 'indexeddb');
      assert.equal(await second.isVisible('#elsewhere'), false);
      if (channel) await first.waitForSelector('#kept[data-kept="elsewhere"]');
      await focusPane(first, 'source');
      await afterRun(first, () => first.keyboard.type('; mine'));
      assert.equal(await keptWhere(first), 'elsewhere');
      // Reload it: the first has an edit not saved to a file, so the page asks
      // first; dismissed, nothing changes.
      const asked = [];
      first.on('dialog', (dialog) => {
        asked.push(dialog.type() + ': ' + dialog.message());
        return asked.length === 1 ? dialog.dismiss() : dialog.accept();
      });
      await first.click('#reload-kept');
      assert.equal(asked.length, 1);
      assert.match(asked[0], /^confirm: Reload the project as the other tab left it\? The edits of one\.inp in this tab are not saved/);
      assert.equal(await sourceOf(first), '; mine; one\n\tNOP\n');
      // Accepted: the first now shows the second's files, and the browser asks nothing more as it goes.
      await Promise.all([first.waitForNavigation(), first.click('#reload-kept')]);
      await first.waitForSelector('#output[data-run]');
      assert.equal(asked.length, 2, asked.join(' | '));
      assert.deepEqual(await entryNames(first), ['two.inp']);
      assert.equal(await sourceOf(first), '; two\n\tNOP\n');
      assert.deepEqual([...first.errors, ...second.errors], []);
      await first.close();
      await second.close();
    });
  }
});

describe('smaller mends', () => {
  // The line whose number stands beside the point x, y of a pane; 0 for none.
  const lineUnder = (page, pane, x, y) => page.evaluate(([id, px, py]) => {
    const spot = document.elementFromPoint(px, py);
    if (!spot || !document.getElementById(id).contains(spot) || !spot.closest('.cm-content')) return 0;
    const numbers = Array.from(document.querySelectorAll(`#${id} .cm-lineNumbers .cm-gutterElement:not([style*="hidden"])`));
    const number = numbers.find((n) => { const box = n.getBoundingClientRect(); return box.top <= py && py < box.bottom; });
    return number ? Number(number.textContent) : 0;
  }, [pane, x, y]);
  const litSource = (page) => page.$eval('#source', (source) => source.dataset.highlight);

  test('pointing follows the wheel and a change of the window\'s size', async () => {
    const page = await openPage();
    await chooseExample(page, 'traffic.inp');
    const content = await page.locator('#source .cm-content').boundingBox();
    const [x, y] = [content.x + 80, content.y + 100];
    await page.mouse.move(x, y);
    const first = await lineUnder(page, 'source', x, y);
    assert.ok(first > 0);
    assert.equal(await litSource(page), `${first}-${first}`);
    await page.mouse.wheel(0, 360);
    await page.waitForFunction((n) => document.getElementById('source').dataset.highlight !== `${n}-${n}`, first);
    const scrolled = await lineUnder(page, 'source', x, y);
    assert.ok(scrolled > first + 10, `${scrolled} after ${first}`);
    assert.equal(await litSource(page), `${scrolled}-${scrolled}`);
    // Narrower: the panes stand one under the other, and the pointer over another line or none.
    await page.setViewportSize({ width: 700, height: 900 });
    await page.waitForTimeout(200);
    const now = await lineUnder(page, 'source', x, y);
    assert.notEqual(now, scrolled);
    assert.equal(await litSource(page), now > 0 ? `${now}-${now}` : '');
    await page.close();
  });

  test('an example loads on Enter, a choice with the pointer or Load, never on an arrow key', async () => {
    const page = await openPage(); // blink.inp
    const blink = await sourceOf(page);
    await page.focus('#example');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$eval('#example', (select) => select.value), 'traffic.inp');
    await page.waitForTimeout(300);
    assert.equal(await sourceOf(page), blink);
    await afterRun(page, () => page.keyboard.press('Enter'));
    assert.equal(await sourceOf(page), latin1(exampleBytes('traffic.inp')).replace(/\r\n?/g, '\n'));
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.$eval('#example', (select) => select.value), 'blink.inp');
    await page.waitForTimeout(300);
    assert.notEqual(await sourceOf(page), blink);
    await afterRun(page, () => page.click('#load-example'));
    assert.equal(await sourceOf(page), blink);
    // A choice from the list with the pointer (as selectOption makes it) loads at once.
    await chooseExample(page, 'traffic.inp');
    assert.notEqual(await sourceOf(page), blink);
    await page.close();
  });

  test('the gutters are as wide before the first fault as with it', async () => {
    const page = await openPage();
    await typeSource(page, '\tNOP\n');
    const left = () => page.evaluate(() => ['source', 'output'].map((id) =>
      document.querySelector(`#${id} .cm-content`).getBoundingClientRect().left));
    const clean = await left();
    await typeSource(page, withFault);
    assert.equal(await page.locator('#source .mark.fault').count(), 1);
    assert.deepEqual(await left(), clean);
    await page.close();
  });

  test('nothing overflows at 320 px', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 320, height: 700 });
    const over = await page.evaluate(() => ({
      width: document.documentElement.scrollWidth,
      wide: Array.from(document.querySelectorAll('body *')).filter((e) => e.getBoundingClientRect().right > 320.5 &&
        !e.closest('.cm-scroller') && e.getClientRects().length > 0).map((e) => e.id || e.tagName),
    }));
    assert.deepEqual(over, { width: 320, wide: [] });
    await page.close();
  });

  test('each tooltip says one thing once', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    await showDiagnostic(page);
    const words = await text(page, '.cm-tooltip-lint');
    assert.equal(words, 'Line 2: error 42 \u2014 comma missing between the two operands');
    const titles = await page.$$eval('#source .mark, #faults button', (all) => all.map((e) => e.title));
    for (const title of [words, ...titles]) {
      const parts = title.split(/(?:\. | \u2014 )/);
      assert.equal(new Set(parts).size, parts.length, title);
      assert.doesNotMatch(title, /varnoske/i);
    }
    await page.close();
  });
});

describe('any file, bounded', () => {
  const elements = (page) => page.evaluate(() => document.querySelectorAll('*').length);

  test('a binary file, lines of 100,000 characters, 1 MB of NUL: under 20,000 elements, shown as the program reads them', async () => {
    for (const file of oddFiles()) {
      const page = await openPage();
      const asked = await openAnswering(page, file);
      assert.equal(asked.length, file.binary ? 1 : 0, file.name);
      if (file.binary) assert.match(asked[0], new RegExp('^' + file.name.replace('.', '\\.') + ' looks like a binary file'));
      const native = runNative(file.bytes, file.name);
      assert.equal(await outputOf(page), latin1(native.output), file.name);
      assert.equal(await consoleOf(page), native.console, file.name);
      assert.equal(await sourceOf(page), latin1(file.bytes).replace(/\r\n?/g, '\n'), file.name);
      const shown = await elements(page);
      assert.ok(shown < 20000, `${file.name}: ${shown} elements once shown`);
      // The control bytes in view are marks, their pictures in their place.
      if (file.binary) {
        const marks = await page.$$eval('#source .cm-specialChar', (all) => all.map((mark) => [mark.title, mark.dataset.shown]));
        assert.ok(marks.length > 0, file.name);
        if (file.name === 'zeros.bin') assert.match(marks[0][1], /^\u2400+$/);
        assert.ok(marks.some(([title]) => title === 'Control character null'), file.name);
      }
      // Sideways to the middle of the longest line, and a key typed there: still within bounds.
      await focusPane(page, 'source');
      await page.keyboard.press('Control+Home');
      await page.evaluate(() => {
        const scroller = document.querySelector('#source .cm-scroller');
        scroller.scrollLeft = scroller.scrollWidth / 2;
      });
      await page.waitForTimeout(100);
      await afterRun(page, () => page.keyboard.press('x'));
      const typed = await elements(page);
      assert.ok(typed < 20000, `${file.name}: ${typed} elements after a key`);
      assert.equal((await sourceOf(page))[0], 'x', file.name);
      assert.deepEqual(page.errors, [], file.name);
      await page.close();
    }
  });

  test('a file that looks binary opens only when the question is answered yes', async () => {
    const page = await openPage();
    const zeros = oddFiles().find((file) => file.name === 'zeros.bin');
    const asked = await openAnswering(page, zeros, false);
    assert.equal(asked.length, 1);
    assert.equal(await text(page, '#status'), 'Not opened: zeros.bin.');
    assert.match(await sourceOf(page), /blink demo/);
    assert.deepEqual((await page.evaluate(() => window.varnoske.files())).map((file) => file.name), ['blink.inp']);
    // A source with a few control bytes among its text is no binary file: no question.
    const few = Buffer.from('; a NUL \x00, a bell \x07 and a Ctrl-Z\r\n\tNOP\r\n\x1a', 'latin1');
    assert.deepEqual(await openAnswering(page, { bytes: few, name: 'few.inp' }), []);
    assert.equal(await outputOf(page), latin1(runNative(few, 'few.inp').output));
    await page.close();
  });
});

describe('the translator on its own thread', () => {
  // A source of n lines of one statement each, as typed (LF line ends).
  const repeated = (line, n) => (line + '\n').repeat(n);

  test('it runs in a worker: frames are painted while it translates, and the page has no translator of its own', async () => {
    const page = await openPage();
    assert.equal(await page.evaluate(() => typeof window.createVarnoske), 'undefined');
    const seen = await page.evaluate(async (text) => {
      const output = document.getElementById('output');
      const before = output.dataset.run;
      // Frames painted from the request until its output is shown: a
      // translator on the page's thread would leave room for none.
      let frames = 0;
      let framesBeforeShown = -1;
      new MutationObserver(() => { if (framesBeforeShown < 0) framesBeforeShown = frames; })
        .observe(output, { attributes: true, attributeFilter: ['data-run'] });
      const count = () => requestAnimationFrame(() => { frames += 1; if (framesBeforeShown < 0) count(); });
      window.varnoske.setSource(text); // asked for at once
      count();
      await window.varnoske.translated();
      return { before, framesBeforeShown, after: output.dataset.run };
    }, repeated('\tLD\tA,#1', 100000));
    assert.ok(seen.framesBeforeShown >= 1, `frames painted before the translation was shown: ${seen.framesBeforeShown}`);
    assert.notEqual(seen.after, seen.before);
    assert.equal((await outputOf(page)).split('\r\n').length, 100000 + 2);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a newer source supersedes the translation out: only the newest is shown; translated() waits for it', async () => {
    const page = await openPage();
    const shown = await page.evaluate(async (big) => {
      const outputs = [];
      new MutationObserver(() => outputs.push(window.varnoske.output()))
        .observe(document.getElementById('output'), { attributes: true, attributeFilter: ['data-run'] });
      window.varnoske.setSource(big); // goes out at once
      window.varnoske.setSource('\tLD\tA,#1\n'); // asked for while it runs
      window.varnoske.setSource('\tLD\tA,#2\n');
      await window.varnoske.translated();
      return outputs;
    }, repeated('\tNOP', 50000));
    const expected = latin1(runNative(Buffer.from('\tLD\tA,#2\n', 'latin1'), 'output.inp').output);
    assert.deepEqual(shown, [expected]);
    // Typed keys: translated() settles once their output is shown.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\tLD\tA,#3');
    assert.equal(await page.evaluate(async () => { await window.varnoske.translated(); return window.varnoske.output(); }),
      latin1(runNative(Buffer.from('\tLD\tA,#2\n\tLD\tA,#3', 'latin1'), 'output.inp').output));
    // With nothing changed it settles at once.
    assert.equal(await page.evaluate(() => Promise.race([window.varnoske.translated().then(() => 'settled'),
      new Promise((resolve) => setTimeout(() => resolve('waiting'), 0))])), 'settled');
    await page.close();
  });
});

describe('never an old result shown as current', () => {
  test('a slow translation: stale marks, "Translating…" and its lines, Save and Copy waiting; unmarked once shown', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    const lines = 300000;
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
    execFileSync(generator, [String(lines), path.join(dir, 'slow.inp')]);
    const bytes = fs.readFileSync(path.join(dir, 'slow.inp'));
    fs.rmSync(dir, { recursive: true, force: true });
    const page = await openPage();
    const native = runNative(bytes, 'slow.inp');
    // In the page: what it shows at every change of the status or of the
    // marks; the first time the marks come, Save and Copy output are clicked.
    await page.evaluate(() => {
      const $ = (id) => document.getElementById(id);
      const look = () => ({
        status: $('status').textContent,
        busy: ['output-pane', 'console-pane', 'faults-pane'].map((id) => $(id).getAttribute('aria-busy') === 'true'),
        edge: getComputedStyle($('output')).outlineStyle,
        save: $('save').textContent,
        copy: $('copy').getAttribute('aria-disabled') === 'true',
        at: performance.now(),
      });
      window.seen = [];
      let clicked = false;
      const note = () => {
        window.seen.push(look());
        if (!clicked && $('output-pane').getAttribute('aria-busy') === 'true') {
          clicked = true;
          $('save').click();
          $('copy').click();
          window.afterClicks = $('status').textContent;
        }
      };
      new MutationObserver(note).observe($('status'), { childList: true, characterData: true, subtree: true });
      new MutationObserver(note).observe($('output-pane'), { attributes: true, attributeFilter: ['aria-busy'] });
      // What a screen reader hears meanwhile.
      window.heard = [];
      new MutationObserver(() => window.heard.push($('status-said').textContent))
        .observe($('status-said'), { childList: true, characterData: true, subtree: true });
      $('open').addEventListener('change', () => { window.changedAt = performance.now(); }, { capture: true, once: true });
    });
    const saved = page.waitForEvent('download', { timeout: 120000 });
    await openBytes(page, bytes, 'slow.inp');
    const download = await saved;
    const seen = await page.evaluate(() => window.seen);
    const stale = seen.filter((state) => state.busy[0]);
    assert.ok(stale.length > 0, 'marked stale while it translated');
    for (const state of stale) {
      assert.deepEqual(state.busy, [true, true, true]);
      assert.equal(state.edge, 'dashed');
      assert.equal(state.save, 'Save when translated');
      assert.equal(state.copy, false, 'Chromium takes a clipboard item of a promise: Copy output can wait');
    }
    assert.match(stale[0].status, /^Translating\u2026/);
    // Copy said that it waits; an older output never went to the clipboard.
    assert.equal(await page.evaluate(() => window.afterClicks), 'Copy output waits for the translation: it copies the output once it is shown.');
    assert.ok(!stale.some((state) => /clipboard/.test(state.status)));
    // The lines done, of the lines the program reads, as the stars tell them.
    const done = seen.map((state) => /^Translating\u2026 ([\d,]+) of ([\d,]+) lines/.exec(state.status)).filter(Boolean)
      .map(([, count, of]) => [Number(count.replace(/,/g, '')), Number(of.replace(/,/g, ''))]);
    assert.ok(done.length > 0, 'progress told');
    for (const [count, of] of done) {
      assert.equal(of, lines);
      assert.ok(count <= of && count % 100 === 0, String(count));
    }
    assert.deepEqual(done.map(([count]) => count), done.map(([count]) => count).sort((a, b) => a - b));
    // Saved once shown: the output of the source opened.
    assert.equal(download.suggestedFilename(), 'SLOW.OUT');
    assert.deepEqual(fs.readFileSync(await download.path()), native.output);
    // Shown: every mark gone, the counts grouped for the reader; then only what came of the copy.
    const counts = lines.toLocaleString('en') + ' source lines, 0 with a fault';
    const at = seen.findIndex((state) => state.status.startsWith(counts + ';'));
    assert.ok(at >= 0, 'the counts shown');
    for (const state of seen.slice(at)) {
      assert.deepEqual(state.busy, [false, false, false]);
      assert.equal(state.edge, 'none');
      assert.equal(state.save, 'Save SLOW.OUT');
      assert.equal(state.copy, false);
    }
    assert.ok(seen.slice(at + 1).every((state) => state.status.startsWith(counts + ';') || /clipboard|Copy output/.test(state.status)),
      seen.slice(at).map((state) => state.status).join(' | '));
    // Heard: the waits of Save and Copy, then the counts, then what came of the copy, never "Translating…" nor its lines.
    const heard = await page.evaluate(() => window.heard);
    assert.ok(!heard.some((words) => /Translating/.test(words)), heard.join(' | '));
    const heardAt = heard.indexOf(counts + '.');
    assert.ok(heardAt >= 0 && heard.slice(heardAt + 1).every((words) => /clipboard|Copy output/.test(words)), heard.join(' | '));
    assert.equal(await outputOf(page), latin1(native.output));
    console.log(`timing: ${lines} generated lines opened: the stale marks ${(stale[0].at - await page.evaluate(() => window.changedAt)).toFixed(0)} ms ` +
      `after the file's choice; ${done.length} progress reports`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('hooks that hold', () => {
  test('every hook answers while the translator is still loading; a source given then is translated', async () => {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    // The hooks called in the very moment window.varnoske is set.
    await page.addInitScript(() => {
      let hooks;
      Object.defineProperty(window, 'varnoske', {
        configurable: true,
        get: () => hooks,
        set(value) {
          hooks = value;
          const answers = { status: document.getElementById('status').textContent };
          for (const name of ['source', 'output', 'console', 'lineMap', 'selection', 'caret']) {
            try {
              answers[name] = JSON.stringify(value[name]());
            } catch (error) {
              answers[name] = 'threw ' + error.message;
            }
          }
          window.answersAtStart = answers;
          value.setSource('\tLD\tA,#5\r\n\tLD\tA B\r');
          window.translatedAtStart = value.translated().then(() => value.output());
        },
      });
    });
    await page.goto(pathToFileURL(pagePath).href);
    const answers = await page.evaluate(() => window.answersAtStart);
    assert.match(answers.status, /^Loading/);
    for (const [name, answer] of Object.entries(answers)) assert.doesNotMatch(answer, /^threw/, name);
    assert.match(answers.source, /blink demo/);
    assert.equal(answers.lineMap, '[]');
    assert.equal(await page.evaluate(() => window.translatedAtStart),
      latin1(runNative(Buffer.from('\tLD\tA,#5\r\n\tLD\tA B\r', 'latin1'), 'output.inp').output));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('setSource takes any line ends and is translated as those bytes until edited', async () => {
    const page = await openPage();
    const sources = {
      'CR LF': '; crlf\r\n\tLD\tA,#1\r\n\tLD\tA B\r\n',
      CR: '; cr\r\tDATA\t\'\xe9\',1\r\tLD\tA B\r',
      mixed: '; mixed\r\n\tNOP\r\tNOP\n\tLD\tA B',
    };
    for (const [ends, given] of Object.entries(sources)) {
      await typeSource(page, given);
      const native = runNative(Buffer.from(given, 'latin1'), 'output.inp');
      assert.equal(await outputOf(page), latin1(native.output), ends);
      assert.equal(await consoleOf(page), native.console, ends);
      assert.deepEqual((await savedFile(page)).bytes, native.output, ends);
      assert.equal(await sourceOf(page), given.replace(/\r\n?/g, '\n'), ends);
      await focusPane(page, 'source');
      assert.deepEqual(await caret(page), [given.split(/\r\n?|\n/).length, given.length - Math.max(given.lastIndexOf('\n'), given.lastIndexOf('\r'))], ends);
    }
    // Edited, the text is translated as the editor holds it (LF line ends).
    await afterRun(page, () => page.keyboard.type('\n;'));
    const edited = sources.mixed.replace(/\r\n?/g, '\n') + '\n;';
    assert.equal(await outputOf(page), latin1(runNative(Buffer.from(edited, 'latin1'), 'output.inp').output));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('nothing silent', () => {
  // Quotes from a document and a character beyond U+FFFF (two UTF-16 units).
  const pasted = '; quotes from a document\n\tDATA\t\u2018OK\u2019\n\tNOP\t; \u{1F600}\n\tNOP\n';
  const asBytes = (text) => Buffer.from(text.replace(/[^\u0000-\u00ff]/g, '?'), 'latin1');

  test('a character with no Latin-1 byte: a red mark, a warning of its line, counted; the output is the program\'s for the bytes', async () => {
    const page = await openPage();
    await typeSource(page, pasted);
    const native = runNative(asBytes(pasted), 'output.inp');
    assert.match(latin1(native.output), /\.DATA\.8\t\?OK\?/);
    assert.equal(await outputOf(page), latin1(native.output));
    assert.deepEqual((await savedFile(page)).bytes, native.output);
    const marks = await page.$$eval('#source .cm-specialChar', (all) => all.map((mark) => mark.title));
    assert.deepEqual(marks, ['U+2018 has no Latin-1 byte: translated as ?', 'U+2019 has no Latin-1 byte: translated as ?',
      'U+1F600 has no Latin-1 byte: translated as ??']);
    const warnings = ['U+2018, U+2019 have no Latin-1 byte: each translated as ?', 'U+1F600 has no Latin-1 byte: translated as ??'];
    assert.deepEqual(await faultRows(page), [`Line 2: warning \u2014 ${warnings[0]}`, `Line 3: warning \u2014 ${warnings[1]}`]);
    assert.equal(await text(page, '#no-faults'), 'No faults; 2 warnings');
    assert.equal(await page.isVisible('#no-faults'), true);
    assert.match(await text(page, '#status'), /^4 source lines, 0 with a fault, 2 with a character that has no Latin-1 byte/);
    // The source's diagnostics and the gutters' marks.
    assert.equal(await page.locator('#source .cm-lintRange-warning').count(), 2);
    const spot = await page.locator('#source .cm-lintRange-warning').first().boundingBox();
    await page.mouse.move(spot.x + 4, spot.y + spot.height / 2);
    await page.waitForSelector('.cm-tooltip-lint');
    assert.match(await text(page, '.cm-tooltip-lint'), /Line 2: warning: U\+2018, U\+2019 have no Latin-1 byte/);
    assert.equal(await page.locator('#source .cm-marks .mark.warning').count(), 2);
    // F8 and Shift+F8 walk the warning lines too.
    await page.mouse.move(0, 0);
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Home');
    for (const [key, line] of [['F8', 2], ['F8', 3], ['F8', 2], ['Shift+F8', 3], ['Shift+F8', 2]]) {
      await page.keyboard.press(key);
      assert.deepEqual(await caret(page), [line, 1], key);
    }
    // Typed over, the warning goes.
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('\u00e9'));
    assert.deepEqual(await page.$$eval('#source .cm-specialChar', (all) => all.length), 3);
    await typeSource(page, '\tNOP\n');
    assert.deepEqual(await faultRows(page), []);
    assert.equal(await text(page, '#no-faults'), 'No faults.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('any number of faults', () => {
  test('100,000 faulty lines: the list a page at a time, the console whole, marks and diagnostics in view only', async () => {
    const lines = 100000;
    const bytes = Buffer.from('\tLD\tA B\r\n'.repeat(lines), 'latin1');
    const page = await openPage();
    await openBytes(page, bytes, 'faulty.inp');
    const native = runNative(bytes, 'faulty.inp');
    assert.equal(await outputOf(page), latin1(native.output));
    assert.equal(await consoleOf(page), native.console);
    assert.equal(await faultCount(page), lines);
    const rows = await faultRows(page);
    assert.equal(rows.length, 100);
    assert.match(rows[0], /^Line 1: error 42 /);
    assert.match(await text(page, '.fault-pages'), /Rows 1 to 100 of 100000\./);
    // The way on: the next hundred, the first of them focused; and back.
    await page.click('.fault-pages button:has-text("Next 100")');
    assert.match((await faultRows(page))[0], /^Line 101: error 42 /);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.line), '101');
    await page.keyboard.press('Enter');
    assert.deepEqual(await selectedSource(page), { focused: true, text: '\tLD\tA B' });
    assert.deepEqual(await caret(page), [101, 8]);
    await page.click('.fault-pages button:has-text("Previous 100")');
    assert.match((await faultRows(page))[0], /^Line 1: error 42 /);
    // Drawn: the lines in view and a margin, not 100,000 of anything.
    const drawn = await page.evaluate(() => ({
      elements: document.getElementsByTagName('*').length,
      marks: document.querySelectorAll('#source .cm-marks .mark').length,
      diagnostics: document.querySelectorAll('#source .cm-lintRange-error').length,
      consoleLines: document.querySelectorAll('#console .cm-line').length,
    }));
    assert.ok(drawn.elements < 20000, `${drawn.elements} elements`);
    assert.ok(drawn.marks > 0 && drawn.marks < 1000, `${drawn.marks} marks`);
    assert.ok(drawn.diagnostics > 0 && drawn.diagnostics < 1000, `${drawn.diagnostics} diagnostics`);
    assert.ok(drawn.consoleLines < 1000, `${drawn.consoleLines} console lines`);
    // Far down, the marks and diagnostics of the lines there; F8 goes round.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.locator('#source .cm-lintRange-error').last().isVisible(), true);
    await page.waitForFunction(() => document.querySelectorAll('#source .cm-marks .mark').length > 0);
    await page.keyboard.press('F8');
    assert.deepEqual(await caret(page), [1, 1]);
    await page.keyboard.press('Shift+F8');
    assert.deepEqual(await caret(page), [lines, 1]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The line edit distance, worked out here: the least number of lines
// changed, added or removed that turn lines a into lines b, a line changed
// counting one; by the table of all distances, a row at a time.
function lineDistance(a, b) {
  const numbers = new Map();
  const number = (line) => {
    if (!numbers.has(line)) numbers.set(line, numbers.size);
    return numbers.get(line);
  };
  const [x, y] = [Int32Array.from(a, number), Int32Array.from(b, number)];
  let row = Int32Array.from({ length: y.length + 1 }, (_, j) => j), next = new Int32Array(y.length + 1);
  for (let i = 1; i <= x.length; ++i) {
    next[0] = i;
    for (let j = 1; j <= y.length; ++j) {
      let d = row[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1);
      if (row[j] + 1 < d) d = row[j] + 1;
      if (next[j - 1] + 1 < d) d = next[j - 1] + 1;
      next[j] = d;
    }
    [row, next] = [next, row];
  }
  return row[y.length];
}

// A seeded random number in [0, 1).
function seededRandom(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    return x / 4294967296;
  };
}

// The output pane's lines: the output without its last line end.
const outputLines = async (page) => (await outputOf(page)).replace(/\r\n$/, '').split('\r\n');

// A count as the page writes it, grouped for the reader's language.
const grouped = (page, n) => page.evaluate((count) => new Intl.NumberFormat().format(count), n);

// Waits until the count of the output as it stands against the reference name is shown: the count.
async function countShown(page, name) {
  await page.waitForFunction((n) => window.varnoske.differences() !== null
    && document.getElementById('difference-count').textContent.endsWith(' ' + n), name, { timeout: 300000 });
  return page.evaluate(() => window.varnoske.differences());
}

// Chooses a reference of these lines (CR LF after each) and waits until its
// count, of the output as it stands, is shown.
async function compareWithLines(page, lines, name) {
  await page.setInputFiles('#reference', { name, mimeType: 'text/plain', buffer: Buffer.from(lines.map((line) => line + '\r\n').join(''), 'latin1') });
  return countShown(page, name);
}

// From now on, the longest task on the page's thread, in window.longest.
const watchLongest = (page) => page.evaluate(() => {
  window.longest = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
  }).observe({ type: 'longtask' });
});

describe('a large source', () => {
  // A generated source of the given number of lines, a fault every 97th.
  function generated(lines) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
    const file = path.join(dir, 'gen.inp');
    const report = execFileSync(generator, ['--faults-every', '97', String(lines), file]).toString();
    const bytes = fs.readFileSync(file);
    fs.rmSync(dir, { recursive: true, force: true });
    return { bytes, faults: Number(/faults (\d+)/.exec(report)[1]) };
  }
  const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

  // Every translation's own figure and the time from its start until the
  // browser has painted its result, collected in window.runs.
  const watchRuns = (page) => page.evaluate(() => {
    window.runs = [];
    const output = document.getElementById('output');
    new MutationObserver(() => {
      const started = Number(output.dataset.started);
      const ms = Number(output.dataset.ms);
      const pairing = Number(output.dataset.msLines);
      requestAnimationFrame(() => setTimeout(() => window.runs.push({ ms, pairing, painted: performance.now() - started }), 0));
    }).observe(output, { attributes: true, attributeFilter: ['data-run'] });
  });

  // Real key presses in the middle of whatever has the focus: the time from
  // each key until the next frame is painted (the page's pause before it
  // translates is waited out between keys, so that a figure holds the key
  // alone).
  async function keyToFrame(page, presses, waitForRun) {
    await timeKeys(page);
    for (let i = 0; i < presses; ++i) {
      if (waitForRun) await afterRun(page, () => page.keyboard.press('x'));
      else await page.keyboard.press('x');
      await page.waitForFunction((n) => window.keyFrames.length > n, i);
    }
    return keyTimes(page);
  }

  // A bare text area in the same page, holding the same text, the caret in
  // its middle: the floor an editor is measured against.
  async function textAreaKeyToFrame(page, presses) {
    await page.evaluate(putBareTextArea);
    const frames = await keyToFrame(page, presses, false);
    await page.evaluate(() => document.getElementById('bare').remove());
    return frames;
  }

  test('10,000 generated lines: the program\'s output and faults, and the time a change takes', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    const { bytes, faults } = generated(10000);
    const page = await openPage();
    await openBytes(page, bytes, 'gen.inp');
    const native = runNative(bytes, 'gen.inp');
    assert.equal(await outputOf(page), latin1(native.output));
    assert.equal(await consoleOf(page), native.console);
    assert.equal(await faultCount(page), faults);

    // A line typed at the end of the source, nine times: the page's own
    // figure (take the text, translate, show the panes, the map, tints,
    // marks and diagnostics) and the time until that is painted.
    await watchRuns(page);
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    for (let i = 0; i < 9; ++i) await afterRun(page, () => page.keyboard.type('\n; change ' + i));
    await page.waitForFunction(() => window.runs.length >= 9);
    const runs = await page.evaluate(() => window.runs);

    // The pointer going down each pane a line at a time: the page's work
    // for a move, and the time until the next frame is painted.
    const moves = await page.evaluate(async () => {
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const handling = [];
      const framed = [];
      for (const pane of ['source', 'output']) {
        const editor = document.querySelector(`#${pane} .cm-editor`);
        const numbers = Array.from(editor.querySelectorAll('.cm-lineNumbers .cm-gutterElement:not([style*="hidden"])')).filter((n) => Number(n.textContent) > 0);
        const left = editor.querySelector('.cm-content').getBoundingClientRect().left + 60;
        for (const number of numbers.slice(0, 20)) {
          const box = number.getBoundingClientRect();
          const start = performance.now();
          editor.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: left, clientY: box.top + box.height / 2 }));
          handling.push(performance.now() - start);
          await nextFrame();
          framed.push(performance.now() - start);
        }
      }
      return { handling, framed, lit: document.getElementById('output').dataset.highlight };
    });
    const pick = (key) => median(runs.map((run) => run[key]));
    console.log(`timing: 10,000-line source (${bytes.length} bytes, ${faults} faults): translating after a change ` +
      `${pick('ms').toFixed(1)} ms (line map, tints, marks and diagnostics ${pick('pairing').toFixed(1)} ms of it), ` +
      `until painted ${pick('painted').toFixed(1)} ms (medians of 9); pointer moved a line: ` +
      `${median(moves.handling).toFixed(2)} ms handling, ${median(moves.framed).toFixed(1)} ms until the next frame ` +
      `(medians of ${moves.handling.length})`);
    assert.equal((await sourceOf(page)).split('\n').length, 10000 + 1 + 9);
    assert.match(await outputOf(page), /; change 8\r\n$/);
    assert.notEqual(moves.lit, '', 'the pointer lit output lines');
    await page.close();
  });

  test('1,000 to 100,000 lines: a key press costs the same at any size; a 100,000-line file opens at once', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    const rows = [];
    for (const lines of [1000, 10000, 100000]) {
      const { bytes, faults } = generated(lines);
      const page = await openPage();
      const opened = await openTimed(page, bytes, 'gen.inp');
      assert.equal(await faultCount(page), faults);
      await middleOfSource(page);
      const editor = await keyToFrame(page, 5, true);
      const area = await textAreaKeyToFrame(page, 5);
      rows.push({ lines, bytes: bytes.length, opened, editor: median(editor), area: median(area) });
      // Still responsive: the typed keys are in the source, the output follows.
      assert.equal((await sourceOf(page)).split('\n')[(lines >> 1) - 1].slice(0, 5), 'xxxxx');
      assert.deepEqual(page.errors, []);
      await page.close();
    }
    for (const row of rows) {
      console.log(`timing: ${row.lines} lines (${row.bytes} bytes): opened, translated and painted in ` +
        `${row.opened.toFixed(0)} ms; key press to painted frame ${row.editor.toFixed(1)} ms in the editor, ` +
        `${row.area.toFixed(1)} ms in a bare text area (${(row.editor / row.area).toFixed(2)} of it; medians of 5)`);
    }
    const size = fs.statSync(pagePath).size;
    console.log(`size: the page file ${size} bytes (${(size / 1024).toFixed(0)} KB)`);
  });

  test('a source larger than the memory the translator starts with', async () => {
    // 50,000 comment lines of 250 characters: 12.6 MB in, as much out.
    const line = ';' + 'x'.repeat(247) + '\r\n';
    const bytes = Buffer.from(line.repeat(50000) + '\tLD\tA B\r\n', 'latin1');
    const page = await openPage();
    await openBytes(page, bytes, 'big.inp');
    const native = runNative(bytes, 'big.inp');
    const saved = await savedFile(page);
    assert.deepEqual(saved.bytes, native.output);
    assert.equal(await consoleOf(page), native.console);
    const rows = await faultRows(page);
    assert.equal(rows.length, 1);
    assert.match(rows[0], /^Line 50001: error 42 /);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The goals' figures, logged for the record: what they take and the elements drawn.
  const elements = (page) => page.evaluate(() => document.getElementsByTagName('*').length);

  // Opens bytes as a file: the time from the file's choice until its output is shown and painted.
  async function openTimed(page, bytes, name) {
    await page.evaluate(() => {
      window.openedIn = 0;
      document.getElementById('open').addEventListener('change', () => {
        const start = performance.now();
        const painted = () => requestAnimationFrame(() => setTimeout(() => { window.openedIn = performance.now() - start; }, 0));
        // translated() asked for once the file's bytes are in the source.
        const wait = () => (window.varnoske.source().length > 0 && document.getElementById('output').dataset.started > start
          ? window.varnoske.translated().then(painted) : setTimeout(wait, 1));
        wait();
      }, { capture: true, once: true });
    });
    await openBytes(page, bytes, name);
    await page.waitForFunction(() => window.openedIn > 0, null, { timeout: 120000 });
    return page.evaluate(() => window.openedIn);
  }

  // Keys typed every gap ms, translations running between them as they
  // will: the time from each key until the next frame is painted.
  async function keysEvery(page, presses, gap) {
    await timeKeys(page);
    for (let i = 0; i < presses; ++i) {
      await page.keyboard.press('x');
      await page.waitForTimeout(gap);
    }
    await page.waitForFunction((n) => window.keyFrames.length >= n, presses);
    await page.evaluate(() => window.varnoske.translated());
    return keyTimes(page);
  }

  async function middleOfSource(page) {
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Alt+g');
    await page.waitForSelector('#source .cm-goto-line input');
    const middle = (await page.evaluate(() => window.varnoske.source().split('\n').length)) >> 1;
    await page.fill('#source .cm-goto-line input', String(middle));
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => (window.varnoske.caret() || [0])[0] === n, middle);
  }

  const figures = (values) => `median ${median(values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (${values.length} keys)`;

  test('the figures: many faults, typing in a large source, a 5 MB paste, the elements drawn', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    const report = [];
    const say = (line) => {
      report.push(line);
      console.log('goal: ' + line);
    };
    let most = 0;

    // 100,000 lines, each with a fault.
    let page = await openPage();
    const faulty = Buffer.from('\tLD\tA B\r\n'.repeat(100000), 'latin1');
    say(`100,000 all-faulty lines, from opened to painted: ${(await openTimed(page, faulty, 'faulty.inp')).toFixed(0)} ms`);
    // Where that time goes: until the answer is back from the translator's
    // thread, then the page showing it (of which the line map, tints, marks
    // and diagnostics), the rest the browser's layout and paint.
    const parts = await page.$eval('#output', (output) => ({
      answer: Number(output.dataset.msAnswer), shown: Number(output.dataset.ms), lines: Number(output.dataset.msLines),
      translate: Number(output.dataset.msTranslate), prepare: Number(output.dataset.msPrepare),
    }));
    say(`of which: the answer back from the translator ${parts.answer.toFixed(0)} ms (the run with its faults read ` +
      `${parts.translate.toFixed(0)} ms, the answer made ${parts.prepare.toFixed(0)} ms, the rest waiting and passing), ` +
      `shown by the page ${(parts.shown - parts.answer).toFixed(0)} ms (line map, tints, marks and diagnostics ` +
      `${parts.lines.toFixed(0)} ms of it)`);
    most = Math.max(most, await elements(page));
    await middleOfSource(page);
    say(`a key every 180 ms after that: ${figures(await keysEvery(page, 10, 180))}`);
    most = Math.max(most, await elements(page));
    await page.close();

    // 100,000 generated lines without a fault.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
    execFileSync(generator, [String(100000), path.join(dir, 'clean.inp')]);
    execFileSync(generator, [String(400000), path.join(dir, 'big.inp')]);
    const clean = fs.readFileSync(path.join(dir, 'clean.inp'));
    const big = fs.readFileSync(path.join(dir, 'big.inp'));
    fs.rmSync(dir, { recursive: true, force: true });
    page = await openPage();
    await openBytes(page, clean, 'clean.inp');
    await middleOfSource(page);
    say(`a key every 180 ms in a clean 100,000-line source: ${figures(await keysEvery(page, 15, 180))}`);
    most = Math.max(most, await elements(page));

    // 5 MB pasted over the whole source: from the paste until its output is shown and painted.
    const cut = latin1(big.subarray(0, 5000000));
    const text5 = cut.slice(0, cut.lastIndexOf('\r\n') + 2);
    await focusPane(page, 'source');
    const pasted = await page.evaluate(async (text) => {
      const content = document.querySelector('#source .cm-content');
      document.execCommand('selectAll');
      const start = performance.now();
      const data = new DataTransfer();
      data.setData('text/plain', text);
      content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      await window.varnoske.translated();
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      return { ms: performance.now() - start, lines: window.varnoske.source().split('\n').length - 1 };
    }, text5);
    say(`a 5 MB paste (${text5.length} bytes, ${pasted.lines} lines), translated and painted: ${pasted.ms.toFixed(0)} ms`);
    assert.equal(pasted.lines, text5.split('\r\n').length - 1);
    most = Math.max(most, await elements(page));
    await middleOfSource(page);
    say(`a key every 180 ms after that paste: ${figures(await keysEvery(page, 10, 180))}`);
    most = Math.max(most, await elements(page));
    say(`elements in the page, the most of the above: ${most}`);
    assert.deepEqual(page.errors, []);
    await page.close();

    // Files no source is like: the longest task on the page's thread while
    // each opens, the time until it is painted, keys typed in it, the elements.
    for (const file of oddFiles()) {
      page = await openPage();
      page.on('dialog', (dialog) => dialog.accept());
      await page.evaluate(() => {
        window.longest = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
        }).observe({ type: 'longtask' });
      });
      const opened = await openTimed(page, file.bytes, file.name);
      const longest = await page.evaluate(() => window.longest);
      const shown = await elements(page);
      await focusPane(page, 'source');
      await page.keyboard.press('Control+Home');
      const keys = await keysEvery(page, 10, 180);
      say(`${file.name} (${file.bytes.length} bytes): painted ${opened.toFixed(0)} ms after its choice, longest task ` +
        `${longest.toFixed(0)} ms, ${shown} elements; a key every 180 ms: ${figures(keys)}`);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
    t.diagnostic(report.join('; '));
  });

  test('the figures: comparisons of 2,000, 20,000 and 200,000 lines, alike and unlike: the count, the longest task, keys meanwhile', async (t) => {
    const report = [];
    const say = (line) => {
      report.push(line);
      console.log('goal: ' + line);
    };
    const statements = ['\tLD\tA,#1', '\tLD\tA,#2', '\tADD\tA,#3', '\tNOP', '\tLDL\tA,@DC', '\tST\tA,@HL', '\tINC\tL', '\tRET'];
    let most = 0;
    for (const size of [2000, 20000, 200000]) {
      const page = await openPage();
      const next = seededRandom(size);
      const source = Array.from({ length: size }, () => statements[Math.floor(next() * statements.length)]).join('\n') + '\n';
      await typeSource(page, source);
      await page.evaluate(() => window.varnoske.translated());
      // The references, made in the page from the output: alike (every 100th
      // line changed, and one more) and unlike (the same lines in another
      // order); from the choice until the count is shown and painted, and the
      // longest task on the page's thread meanwhile.
      const compareTimed = async (kind, name) => {
        await page.evaluate(({ kind, name }) => {
          const lines = window.varnoske.output().split('\r\n');
          lines.pop();
          if (kind === 'alike') {
            for (let i = 99; i < lines.length; i += 100) lines[i] = '; changed ' + i;
            lines.push('; one line more');
          } else {
            let x = 12345;
            for (let i = lines.length - 1; i > 1; --i) {
              x = (x * 1103515245 + 12345) % 2147483648;
              const j = 1 + (x % i);
              [lines[i], lines[j]] = [lines[j], lines[i]];
            }
          }
          window.reference = { lines, file: new File([lines.join('\r\n') + '\r\n'], name, { type: 'text/plain' }) };
        }, { kind, name });
        // A task of its own from here: the reference made above is not the comparison's.
        return page.evaluate((name) => new Promise((resolve) => {
          window.longest = 0;
          const observer = new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
          });
          observer.observe({ type: 'longtask' });
          const input = document.getElementById('reference');
          const files = new DataTransfer();
          files.items.add(window.reference.file);
          input.files = files.files;
          const start = performance.now();
          const shown = () => (window.varnoske.differences() !== null && document.getElementById('difference-count').textContent.endsWith(' ' + name)
            ? requestAnimationFrame(() => setTimeout(() => {
              observer.disconnect();
              const { lines } = window.reference;
              resolve({ ms: performance.now() - start, count: window.varnoske.differences(), longest: window.longest, lines: lines.length <= 20001 ? lines : null });
            }, 0))
            : setTimeout(shown, 5));
          input.dispatchEvent(new Event('change'));
          shown();
        }), name);
      };
      await middleOfSource(page);
      say(`${size} lines: a key every 180 ms in the source, nothing compared: ${figures(await keysEvery(page, 10, 180))}`);
      await typeSource(page, source);
      await page.evaluate(() => window.varnoske.translated());
      for (const kind of ['alike', 'unlike']) {
        const output = await outputLines(page);
        const { ms, count, longest, lines } = await compareTimed(kind, `${kind}${size}.out`);
        if (kind === 'alike') assert.equal(count, 1 + Math.floor((size + 1) / 100));
        else if (size <= 20000) assert.equal(count, lineDistance(output, lines));
        say(`${size} lines, ${kind} (${count} lines differ): chosen to counted and painted ${ms.toFixed(0)} ms, the longest task ${longest.toFixed(0)} ms`);
        most = Math.max(most, await elements(page));
        // Keys in the source while it compares again, each key's output anew.
        await middleOfSource(page);
        await watchLongest(page);
        const keys = await keysEvery(page, 10, 180);
        const again = await page.evaluate(async (name) => {
          const start = performance.now();
          await new Promise((resolve) => {
            const wait = () => (window.varnoske.differences() !== null ? resolve() : setTimeout(wait, 5));
            wait();
          });
          return { ms: performance.now() - start, longest: window.longest, name };
        }, `${kind}${size}.out`);
        say(`${size} lines, ${kind}: a key every 180 ms while comparing: ${figures(keys)}; counted ${again.ms.toFixed(0)} ms after the last, `
          + `the longest task through the keys and the count ${again.longest.toFixed(0)} ms`);
        most = Math.max(most, await elements(page));
        await typeSource(page, source);
        await page.evaluate(() => window.varnoske.translated());
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    }
    say(`elements in the page through all of the comparisons, the most: ${most}`);
    t.diagnostic(report.join('; '));
  });
});

describe('compare', () => {
  const expected = exampleBytes('blink.expected');
  async function compareWith(page, bytes, name) {
    await page.setInputFiles('#reference', { name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });
    await countShown(page, name);
  }

  // What the output pane shows, top to bottom, every line drawn (a short
  // output): each output line, marked or not, and the reference's lines
  // shown between them.
  const drawn = (page) => page.$$eval('#output .cm-content > *', (items) => items.map((item) => (item.classList.contains('cm-deletedChunk')
    ? { reference: Array.from(item.querySelectorAll('.cm-deletedLine'), (line) => line.textContent) }
    : { line: item.textContent, marked: item.classList.contains('cm-changedLine') })));

  // The marks are an alignment of the output with the reference: the output
  // lines unmarked, with the reference's lines shown, make the reference;
  // each run of marked lines and reference lines shown counts the more of
  // the two; the sum is the count.
  function assertMarks(items, output, reference, count, what) {
    assert.deepEqual(items.filter((item) => 'line' in item).map((item) => item.line), output, `${what}: the output drawn`);
    assert.deepEqual(items.flatMap((item) => item.reference || (item.marked ? [] : [item.line])), reference, `${what}: the reference made from the marks`);
    let sum = 0, marked = 0, shown = 0;
    for (const item of [...items, { line: '', marked: false }]) {
      if (item.reference) shown += item.reference.length;
      else if (item.marked) ++marked;
      else {
        sum += Math.max(marked, shown);
        marked = shown = 0;
      }
    }
    assert.equal(sum, count, `${what}: the marks count the count`);
  }
  const markedLines = (items) => items.filter((item) => 'line' in item).flatMap((item, i) => (item.marked ? [i + 1] : []));

  test('a table of comparisons, each count worked out here, the marks the alignment that gives it', async () => {
    const page = await openPage();
    const statements = ['\tLD\tA,#1', '\tLD\tA,#2', '\tADD\tA,#3', '\tNOP', '\tLDL\tA,@DC', '\tRET'];
    // [what, source lines, the reference made from the output's lines, the output lines marked when only one alignment is least]
    const cases = [
      ['the 6-line source, output line 2 and the last line changed',
        ['\tLDL\tA,@DC', '\tLDL\tA,@DC', '\tLD\tA,#1', '\tLD\tA,#2', '\tLD\tA,#3', '\tRET'],
        (lines) => lines.map((line, i) => (i === 1 ? line + '\t; first' : i === lines.length - 1 ? line + '\t; changed' : line)), [2, 7]],
      ['changed lines next to identical ones', ['\tNOP', '\tNOP', '\tNOP', '\tLD\tA,#1', '\tNOP', '\tNOP'],
        (lines) => lines.map((line, i) => (i === 2 ? '\tNOP\t; changed' : i === 6 ? '\tDEC\tA' : line)), [3, 7]],
      ['a line added among identical ones, and one taken out', ['\tNOP', '\tNOP', '\tNOP', '\tRET', '\tRET'],
        (lines) => [...lines.slice(0, 2), '\tNOP\t; more', ...lines.slice(2, 5)], null],
    ];
    // Lines changed, removed and duplicated among a few repeated statements, at random.
    for (const [seed, n, edits] of [[1, 40, 9], [2, 60, 30], [3, 300, 40], [4, 3000, 400], [5, 3000, 3000]]) {
      const next = seededRandom(seed);
      const source = Array.from({ length: n }, () => statements[Math.floor(next() * 3 + (seed % 2) * 3)]);
      cases.push([`seed ${seed}: ${n} lines, ${edits} edits at random`, source, (lines) => {
        const out = lines.slice();
        for (let e = 0; e < edits; ++e) {
          const at = 1 + Math.floor(next() * (out.length - 1)), kind = Math.floor(next() * 3);
          if (kind === 0) out[at] = statements[Math.floor(next() * statements.length)] + '\t; changed';
          else if (kind === 1) out.splice(at, 1);
          else out.splice(at, 0, out[at]);
        }
        return out;
      }, null]);
    }
    for (const [index, [what, source, referenceOf, marks]] of cases.entries()) {
      await typeSource(page, source.join('\r\n') + '\r\n');
      const output = await outputLines(page);
      const reference = referenceOf(output);
      const name = `table${index}.out`;
      const count = await compareWithLines(page, reference, name);
      assert.equal(count, lineDistance(output, reference), what);
      assert.equal(await text(page, '#difference-count'), `${await grouped(page, count)} ${count === 1 ? 'line differs' : 'lines differ'} from ${name}`, what);
      if (output.length <= 60) {
        const items = await drawn(page);
        assertMarks(items, output, reference, count, what);
        if (marks) assert.deepEqual(markedLines(items), marks, what);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The source of n lines of a few statements at random, and the output of
  // the same statements in another order, from a source of them shuffled.
  async function unlikePair(page, n, seed) {
    const next = seededRandom(seed);
    const statements = ['\tLD\tA,#1', '\tLD\tA,#2', '\tADD\tA,#3', '\tNOP', '\tLDL\tA,@DC', '\tST\tA,@HL', '\tINC\tL', '\tRET'];
    const source = Array.from({ length: n }, () => statements[Math.floor(next() * statements.length)]);
    const shuffled = source.slice();
    for (let i = shuffled.length - 1; i > 0; --i) {
      const j = Math.floor(next() * (i + 1));
      [shuffled[i], shuffled[j]] = [shuffled[j], shuffled[i]];
    }
    await typeSource(page, shuffled.join('\r\n') + '\r\n');
    const reference = await outputLines(page);
    await typeSource(page, source.join('\r\n') + '\r\n');
    return { source, shuffled, reference };
  }

  test('unlike files of 10,000 lines: the count exact, no long task, and keys typed meanwhile shown', async (t) => {
    const page = await openPage();
    const { reference } = await unlikePair(page, 10000, 7);
    const bytes = Buffer.from(reference.map((line) => line + '\r\n').join(''), 'latin1');
    // The comparison alone: from the choice until the count is shown, no
    // task on the page's thread over 200 ms on a quiet machine; on a busy one
    // each task takes longer by the machine's load over its cores.
    await page.evaluate(() => window.varnoske.kept());
    await page.evaluate((text) => { window.referenceFile = new File([text], 'unlike.out', { type: 'text/plain' }); }, latin1(bytes));
    await watchLongest(page);
    const load = os.loadavg()[0] / os.cpus().length;
    await page.evaluate(() => {
      const input = document.getElementById('reference'), files = new DataTransfer();
      files.items.add(window.referenceFile);
      input.files = files.files;
      input.dispatchEvent(new Event('change'));
    });
    assert.equal(await countShown(page, 'unlike.out'), lineDistance(await outputLines(page), reference));
    const longest = await page.evaluate(() => window.longest);
    const bound = 200 * Math.max(1, load, os.loadavg()[0] / os.cpus().length);
    assert.ok(longest < bound, `the longest task on the page's thread took ${longest} ms, over ${bound.toFixed(0)} ms`);
    t.diagnostic(`the longest task: ${longest} ms, at a load of ${(load * os.cpus().length).toFixed(1)}`);
    // A line added to the source: the count is out of date until the new output is compared, and says so.
    await page.evaluate(() => {
      const count = document.getElementById('difference-count');
      window.looks = [];
      window.looking = new MutationObserver(() => window.looks.push({ words: count.textContent, busy: count.getAttribute('aria-busy'), at: performance.now() }));
      window.looking.observe(count, { childList: true, characterData: true, subtree: true, attributes: true });
    });
    await typeSource(page, (await sourceOf(page)) + '\tNOP\n');
    await countShown(page, 'unlike.out');
    const looks = await page.evaluate(() => {
      window.looking.disconnect();
      return window.looks;
    });
    assert.ok(looks.some((look) => look.busy === 'true'), 'marked busy while out of date');
    assert.equal(looks[looks.length - 1].busy, 'false');
    // Out of date for over half a second, it said so; for over a second and a half, how far the comparison was too.
    const outOfDate = looks.findLast((look) => look.busy === 'false').at - looks.find((look) => look.busy === 'true').at;
    const said = (pattern) => looks.some((look) => pattern.test(look.words));
    if (outOfDate > 500) assert.ok(said(/ lines differ from unlike\.out \u2014 out of date, comparing\u2026/), looks.map((look) => look.words).join(' / '));
    if (outOfDate > 1500) assert.ok(said(/ lines differ from unlike\.out \u2014 out of date, comparing\u2026 \d+%$/), looks.map((look) => look.words).join(' / '));
    t.diagnostic(`out of date for ${outOfDate.toFixed(0)} ms: ${looks.map((look) => look.words).filter((words, i, all) => words !== all[i - 1]).join(' / ')}`);
    // Chosen again, and keys typed into the source from then on, each noted
    // with whether a comparison was under way then and whether it is shown in
    // the next frame; then the count of the output as the keys left it.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await page.evaluate(() => {
      window.keysSeen = [];
      let keys = 0;
      document.addEventListener('keydown', () => {
        const comparing = window.varnoske.differences() === null, typed = ++keys;
        requestAnimationFrame(() => setTimeout(() => window.keysSeen.push({ comparing,
          // This key's text, or more of the keys typed after it.
          shown: [...'; typed'].some((_, i) => i + 1 >= typed && document.querySelector('#source .cm-content').textContent.endsWith('; typed'.slice(0, i + 1))) }), 0));
      }, true);
    });
    await page.setInputFiles('#reference', { name: 'again.out', mimeType: 'text/plain', buffer: bytes });
    await page.keyboard.type('; typed', { delay: 40 });
    await page.waitForFunction(() => window.keysSeen.length === 7);
    const keys = await page.evaluate(() => window.keysSeen);
    assert.ok(keys.some((key) => key.comparing), 'a key typed while comparing');
    assert.deepEqual(keys.map((key) => key.shown), Array(7).fill(true), 'each key shown in the frame after it');
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await countShown(page, 'again.out'), lineDistance(await outputLines(page), reference));
    // The reference's lines follow the screen: scrolled to the end of the output, and back to its middle, some are on it.
    for (const part of [1, 0.5]) {
      await page.$eval('#output .cm-scroller', (scroller, at) => { scroller.scrollTop = at * scroller.scrollHeight; }, part);
      await page.waitForFunction(() => {
        const box = document.querySelector('#output .cm-scroller').getBoundingClientRect();
        return Array.from(document.querySelectorAll('#output .cm-deletedChunk'), (chunk) => chunk.getBoundingClientRect())
          .some((chunk) => chunk.bottom > box.top && chunk.top < box.bottom);
      });
    }
    const elements = await page.evaluate(() => document.getElementsByTagName('*').length);
    assert.ok(elements < 20000, `${elements} elements`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a newer reference, or a newer source, drops the comparison under way', async (t) => {
    const page = await openPage();
    const { shuffled, reference } = await unlikePair(page, 30000, 8);
    const alike = (await outputLines(page)).map((line, i) => (i === 10 ? line + '\t; changed' : line));
    // In the page: each step of the script, a reference chosen (lines, name),
    // a source put in (source) or a wait (ms); each until the count of the
    // output as it then stands is shown, or until the comparison is under way
    // (comparing), or for the time given. The time of each step, and every
    // text of the count shown meanwhile.
    const run = (steps) => page.evaluate(async (script) => {
      const count = document.getElementById('difference-count'), shown = [], times = [];
      const observer = new MutationObserver(() => shown.push(count.textContent));
      observer.observe(count, { childList: true, characterData: true, subtree: true });
      const until = (done) => new Promise((resolve) => {
        const wait = () => (done() ? resolve() : setTimeout(wait, 2));
        wait();
      });
      for (const { lines, name, source, ms, comparing } of script) {
        const start = performance.now();
        if (lines) {
          const input = document.getElementById('reference'), files = new DataTransfer();
          files.items.add(new File([lines.join('\r\n') + '\r\n'], name, { type: 'text/plain' }));
          input.files = files.files;
          input.dispatchEvent(new Event('change'));
        }
        if (source) window.varnoske.setSource(source);
        if (ms) await new Promise((resolve) => setTimeout(resolve, ms));
        else if (comparing) await until(() => window.varnoske.differences() === null && count.textContent.includes(name));
        else await until(() => window.varnoske.differences() !== null && count.textContent.endsWith(' ' + name));
        times.push(performance.now() - start);
      }
      observer.disconnect();
      return { shown, times, count: window.varnoske.differences() };
    }, steps);
    // The whole comparison of the unlike files, for the times below; past a second, it shows how far it is.
    const first = await run([{ lines: reference, name: 'first.out' }]);
    const [whole] = first.times;
    if (whole > 1500) assert.ok(first.shown.some((words) => /^Comparing with first\.out\u2026 \d+%$/.test(words)), first.shown.join(' / '));
    t.diagnostic(`the whole comparison: ${whole.toFixed(0)} ms, ${first.shown.filter((words, i, all) => words !== all[i - 1]).join(' / ')}`);
    // The same chosen again, and while it is compared, a reference of the output with one line changed.
    const newer = await run([{ lines: reference, name: 'again.out', comparing: true }, { ms: 100 }, { lines: alike, name: 'alike.out' }]);
    assert.equal(newer.count, 1);
    assert.ok(!newer.shown.some((words) => /from again\.out$|to again\.out$/.test(words)), `a count of the reference passed over: ${newer.shown.join(' / ')}`);
    assert.ok(newer.times[2] < whole / 2, `the newer reference counted in ${newer.times[2].toFixed(0)} ms, a whole comparison takes ${whole.toFixed(0)} ms`);
    // The unlike reference again, and while it is compared, the reference's own source (its output equal to the reference).
    const source = shuffled.join('\r\n') + '\r\n';
    const newerSource = await run([{ lines: reference, name: 'unlike.out', comparing: true }, { ms: 100 }, { source, name: 'unlike.out' }]);
    assert.equal(newerSource.count, 0);
    assert.ok(!newerSource.shown.some((words) => /differs? from unlike\.out$/.test(words)), `a count of the output before: ${newerSource.shown.join(' / ')}`);
    assert.ok(newerSource.times[2] < whole / 2, `the newer output counted in ${newerSource.times[2].toFixed(0)} ms, a whole comparison takes ${whole.toFixed(0)} ms`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('differences() is 0 against the program\'s own output, 1 after one line is changed, and follows the source', async () => {
    const page = await openPage();
    assert.equal(await page.evaluate(() => window.varnoske.differences()), null);
    assert.equal(await page.isVisible('#comparison'), false);
    await compareWith(page, expected, 'blink.expected');
    assert.equal(await page.evaluate(() => window.varnoske.differences()), 0);
    assert.equal(await text(page, '#difference-count'), 'Equal to blink.expected');
    assert.equal(await page.locator('#output .cm-deletedChunk').count(), 0);

    // One source line changed: its output line differs, the reference's line shown with it.
    const changed = latin1(exampleBytes('blink.inp')).replace('; blink demo', '; blink test');
    await typeSource(page, changed);
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await page.evaluate(() => window.varnoske.differences()), 1);
    assert.equal(await text(page, '#difference-count'), '1 line differs from blink.expected');
    assert.match(await text(page, '#output .cm-deletedChunk'), /; blink demo/);
    assert.equal(await page.locator('#output .cm-changedLine').count(), 1);
    assert.match(await text(page, '#output .cm-changedLine'), /; blink test/);

    // F7 goes to the difference, in the output.
    await focusPane(page, 'source');
    await page.keyboard.press('F7');
    assert.equal(await page.evaluate(() => window.varnoske.selection('output') === '' &&
      document.querySelector('#output .cm-changedLine') !== null), true);
    await focusPane(page, 'output');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('F7');
    assert.deepEqual(await caret(page), [2, 1]);

    // Mended again: equal once more; a second change elsewhere adds a line.
    await typeSource(page, latin1(exampleBytes('blink.inp')));
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await page.evaluate(() => window.varnoske.differences()), 0);
    await typeSource(page, changed.replace('BUF:\tRES\t4', 'BUF:\tRES\t5'));
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await page.evaluate(() => window.varnoske.differences()), 2);
    assert.equal(await text(page, '#difference-count'), '2 lines differ from blink.expected');

    // End comparison: no marks, no count.
    await page.click('#end-compare');
    assert.equal(await page.evaluate(() => window.varnoske.differences()), null);
    assert.equal(await page.locator('#output .cm-deletedChunk, #output .cm-changedLine').count(), 0);
    assert.equal(await page.isVisible('#comparison'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a reference with LF line ends and a line missing, or a line more', async () => {
    const page = await openPage();
    const lines = latin1(expected).split('\r\n');
    // LF line ends alone make no difference.
    await compareWith(page, lines.join('\n'), 'lf.out');
    assert.equal(await page.evaluate(() => window.varnoske.differences()), 0);
    // A line missing from the reference: the output's line differs.
    await compareWith(page, lines.filter((_, i) => i !== 3).join('\r\n'), 'short.out');
    assert.equal(await page.evaluate(() => window.varnoske.differences()), 1);
    assert.match(await text(page, '#difference-count'), /^1 line differs from short\.out$/);
    // A line only the reference has: shown under the output, counted.
    await compareWith(page, [...lines.slice(0, 3), '; only here', ...lines.slice(3)].join('\r\n'), 'long.out');
    assert.equal(await page.evaluate(() => window.varnoske.differences()), 1);
    assert.match(await text(page, '#output .cm-deletedChunk'), /; only here/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// Counts at the sizes users meet: the output of a source whose lines all
// differ, compared with references made from it by edit scripts. Each edit
// takes lines out and puts new lines in at one place, the places far apart:
// the lines that differ are, for each edit, the more of what it takes out
// and what it puts in. Edits only a line apart (in the shortest output) may
// count less together: there the count is the distance worked out here.
describe('compare: exact counts at any size', () => {
  const sourceOfLines = (n) => Array.from({ length: n }, (_, i) => `\tLD\tA,#${i % 16}\t; line ${i}`).join('\n') + '\n';
  const counted = (edits) => edits.reduce((sum, edit) => sum + Math.max(edit.out, edit.put), 0);
  // One edit at a place: replace, insert or delete `k` lines.
  const oneEdit = (kind, at, k) => ({ replace: { at, out: k, put: k }, insert: { at, out: 0, put: k }, delete: { at, out: k, put: 0 } })[kind];
  const places = (lines, k) => ({ start: 0, middle: lines >> 1, end: lines - k });

  // Sets the reference: the output's lines with the edits made (made in the
  // page, so that a large reference need not travel), its lines ending in
  // CR LF as the program writes them; waits for its count.
  async function compareEdited(page, edits, name) {
    const reference = await page.evaluate(({ edits, name }) => {
      const lines = window.varnoske.output().split(/\r\n/);
      if (lines[lines.length - 1] === '') lines.pop();
      for (const edit of edits.slice().sort((x, y) => y.at - x.at)) {
        lines.splice(edit.at, edit.out, ...Array.from({ length: edit.put }, (_, i) => `; only in ${name}, ${edit.at}.${i}`));
      }
      const input = document.getElementById('reference');
      const files = new DataTransfer();
      files.items.add(new File([lines.join('\r\n') + '\r\n'], name, { type: 'text/plain' }));
      input.files = files.files;
      input.dispatchEvent(new Event('change'));
      return lines.length <= 5000 ? lines : null;
    }, { edits, name });
    return { count: await countShown(page, name), shown: await text(page, '#difference-count'), reference };
  }
  const shownFor = async (page, count, name) => (count === 0 ? `Equal to ${name}`
    : `${await grouped(page, count)} ${count === 1 ? 'line differs' : 'lines differ'} from ${name}`);

  for (const size of [10, 2000, 200000]) {
    test(`${size} source lines: replaced, inserted and deleted lines at the start, in the middle and at the end`, async () => {
      const page = await openPage();
      await typeSource(page, sourceOfLines(size));
      await page.evaluate(() => window.varnoske.translated());
      const lines = await page.evaluate(() => window.varnoske.output().split('\r\n').length - 1);
      assert.equal(lines, size + 1); // a line each, and the one the program puts first
      const cases = [];
      for (const kind of ['replace', 'insert', 'delete']) {
        for (const k of [1, 3]) {
          for (const [where, at] of Object.entries(places(lines, k))) cases.push([`${kind} ${k} at the ${where}`, [oneEdit(kind, at, k)]]);
        }
      }
      cases.push(['one line appended', [oneEdit('insert', lines, 1)]]);
      cases.push(['the last line taken out', [oneEdit('delete', lines - 1, 1)]]);
      const m = Math.floor(lines / 11);
      cases.push(['two edits of each kind', [oneEdit('replace', 0, 2), oneEdit('insert', 3 * m, 1), oneEdit('delete', 4 * m, 1),
        oneEdit('replace', 6 * m, 1), oneEdit('insert', 8 * m, 2), oneEdit('delete', lines - 2, 2)]]);
      if (size >= 2000) {
        for (const every of [100, 10]) {
          const edits = [];
          for (let at = every - 1; at < 2000; at += every) edits.push(oneEdit('replace', at, 1));
          cases.push([`every ${every}th line of the first 2,000 changed`, edits]);
        }
      }
      cases.push(['no edit', []]);
      for (const [index, [what, edits]] of cases.entries()) {
        // The script is what it means to be: its edits apart, each with an equal line on both sides of it.
        edits.forEach((edit, i) => assert.ok(i === 0 || edit.at > edits[i - 1].at + edits[i - 1].out, what));
        const name = `ref${index}.out`;
        const { count, shown, reference } = await compareEdited(page, edits, name);
        // Edits one line apart can count less together than each alone: then the count is the distance worked out here.
        assert.equal(count, reference ? lineDistance(await outputLines(page), reference) : counted(edits), what);
        assert.ok(count <= counted(edits), what);
        assert.equal(shown, await shownFor(page, count, name), what);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a stretch of 50,000 lines only in the reference counts them all and shows a part of them', async () => {
    const page = await openPage();
    await typeSource(page, sourceOfLines(2000));
    const edits = [oneEdit('insert', 1000, 50000), oneEdit('replace', 1500, 30000)];
    const { count } = await compareEdited(page, edits, 'large.out');
    assert.equal(count, counted(edits));
    // Where the stretches are, in view: their first lines, and the line that says how many more.
    await focusPane(page, 'output');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('F7');
    await page.waitForSelector('#output .cm-deletedChunk');
    assert.match(await text(page, '#output .cm-deletedChunk'),
      new RegExp(`only in large\\.out, 1000\\.0[\\s\\S]*and ${await grouped(page, 49800)} more lines of the reference, not shown`));
    const elements = await page.evaluate(() => document.getElementsByTagName('*').length);
    assert.ok(elements < 20000, `${elements} elements`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the count follows the source: a source line changed far from the edits adds one line, changed back takes it off', async () => {
    const page = await openPage();
    const source = sourceOfLines(2000);
    await typeSource(page, source);
    const edits = [];
    for (let at = 99; at < 2000; at += 100) edits.push(oneEdit('replace', at, 1));
    assert.equal((await compareEdited(page, edits, 'every100.out')).count, 20);
    await typeSource(page, source.replace('; line 1234\n', '; line 1234 changed\n'));
    assert.equal(await countShown(page, 'every100.out'), 21);
    assert.equal(await text(page, '#difference-count'), await shownFor(page, 21, 'every100.out'));
    await typeSource(page, source + '\tNOP\n');
    assert.equal(await countShown(page, 'every100.out'), 21); // the line added at the end
    await typeSource(page, source);
    assert.equal(await countShown(page, 'every100.out'), 20);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('room on every screen', () => {
  const boxOf = (page, selector) => page.locator(selector).boundingBox();
  const compareWith = async (page, name) => {
    await page.setInputFiles('#reference', { name, mimeType: 'text/plain', buffer: exampleBytes('blink.expected') });
    await page.waitForFunction(() => window.varnoske.differences() !== null);
  };
  // The source pane's share of a 1280x800 window, and nothing below the window.
  async function assertRoom(page, state) {
    const source = await boxOf(page, '#source-pane');
    assert.ok(source.height >= 0.6 * 800, `${state}: the source pane is ${source.height} px high`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollHeight), 800, `${state}: nothing below the window`);
  }

  test('at 1280x800 the panes fill the window: the source at least 60% of it, the counts of console and faults in view', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await typeSource(page, withFault);
    await assertRoom(page, 'a fault shown');
    const source = await boxOf(page, '#source-pane');
    const output = await boxOf(page, '#output-pane');
    assert.equal(output.height, source.height);
    const status = await boxOf(page, '#status');
    assert.ok(status.y + status.height <= 800);
    for (const [selector, words] of [['#console-title', /^Console \(\d+ lines\)$/], ['#faults-title', /^Faults \(1\)$/]]) {
      const box = await boxOf(page, selector);
      assert.ok(box.y >= source.y + source.height && box.y + box.height <= 800, `${selector} in view`);
      assert.match(await text(page, selector), words);
    }
    // One short line of help under the panes.
    const help = await boxOf(page, '#panes-help');
    assert.ok(help.height < 30, `the help is ${help.height} px high`);
    assert.equal(await page.locator('main p.help:visible').count(), 1);
    await page.close();
  });

  test('the console and the faults fold to their headings, and their bar sets their height; both stay', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await typeSource(page, withFault);
    const before = (await boxOf(page, '#source')).height;
    const consoleHigh = (await boxOf(page, '#console-pane')).height;
    await page.focus('#reports-size');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.ok((await boxOf(page, '#console-pane')).height >= consoleHigh + 40, 'taller by the keys');
    assert.ok((await boxOf(page, '#source')).height <= before - 40);

    await page.click('#reports-fold');
    assert.equal(await page.getAttribute('#reports-fold', 'aria-expanded'), 'false');
    assert.equal(await page.isVisible('#console'), false);
    assert.equal(await page.isVisible('#faults'), false);
    assert.match(await text(page, '#faults-title'), /^Faults \(1\)$/);
    assert.ok(await page.isVisible('#console-title'));
    const folded = (await boxOf(page, '#source')).height;
    assert.ok(folded > before + 60, `the source grows: ${before} -> ${folded}`);

    const again = await openPage({ kept: true });
    await again.setViewportSize({ width: 1280, height: 800 });
    assert.equal(await again.isVisible('#console'), false);
    await again.click('#reports-fold');
    assert.ok(await again.isVisible('#console'));
    assert.ok(Math.abs((await boxOf(again, '#console-pane')).height - (consoleHigh + 48)) <= 2, 'the height kept');
    await again.close();
    await page.close();
  });

  test('a file list before the source stands beside it on a wide screen and above it on a phone', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    assert.equal(await page.evaluate(() => document.getElementById('files').nextElementSibling.id), 'source-pane');
    const [files, source, output] = [await boxOf(page, '#files'), await boxOf(page, '#source-pane'), await boxOf(page, '#output-pane')];
    assert.ok(files.x + files.width <= source.x && files.width <= 0.2 * 1280, 'a narrow column before the source');
    assert.equal(files.y, source.y);
    assert.ok(output.x + output.width <= 1280 && source.height >= 0.6 * 800);
    await page.setViewportSize({ width: 390, height: 844 });
    const [narrowFiles, narrowSource] = [await boxOf(page, '#files'), await boxOf(page, '#source-pane')];
    assert.ok(narrowFiles.y + narrowFiles.height <= narrowSource.y, 'above the source');
    assert.ok(narrowFiles.x + narrowFiles.width <= 390);
    await page.close();
  });

  test('at 1280x800 the source pane is at least 60% of the window: a project restored, a 40-character name, a note under the status, comparing', async () => {
    const files = ['first.inp', 'second.inp', 'a-file-with-a-rather-longer-name.inp', 'a-source-file-with-a-forty-char-name.inp'].map((name) => ({
      name, mimeType: 'text/plain', buffer: Buffer.from('; ' + name + '\r\n\tNOP\r\n'),
    }));
    const keeper = await openPage();
    await afterRun(keeper, () => keeper.setInputFiles('#open', files));
    assert.equal(await keeper.evaluate(() => window.varnoske.kept()), 'indexeddb');
    await keeper.close();
    const page = await openPage({ kept: true });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.waitForFunction(() => document.querySelectorAll('#files li').length === 4);
    assert.match(await text(page, '#status'), /is back as it was left/);
    await assertRoom(page, 'restored');
    // The file of the 40-character name shown: its name on the Save button and in the names line.
    await afterRun(page, () => page.click('#files li:nth-child(4) button'));
    assert.equal(await text(page, '#save'), 'Save A-SOURCE-FILE-WITH-A-FORTY-CHAR-NAME.OUT');
    await assertRoom(page, 'a 40-character name');
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    // A note under the status line: the link's.
    await page.click('#share');
    await page.waitForSelector('#link-note:not([hidden])');
    await assertRoom(page, 'the link note');
    // Another tab changes the project: this one says so, and offers its choice.
    const other = await openPage({ kept: true });
    await openBytes(other, Buffer.from('\tNOP\r\n'), 'other.inp');
    await page.waitForSelector('#kept[data-kept="elsewhere"]');
    assert.ok(await page.isVisible('#elsewhere'));
    await other.close();
    await assertRoom(page, 'the link note and the other tab\'s');
    await compareWith(page, 'blink-as-the-program-gives-it.expected');
    assert.ok(await page.isVisible('#comparison'));
    await assertRoom(page, 'comparing, with both notes');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('while comparing, the output starts where the source starts, however long the reference\'s name', async () => {
    const page = await openPage();
    for (const name of ['b.out', 'blink.expected', 'a-reference-with-a-long-name-of-the-program-output.expected']) {
      await compareWith(page, name);
      for (const width of [1024, 1280, 1920]) {
        await page.setViewportSize({ width, height: 800 });
        const [source, output] = [await boxOf(page, '#source'), await boxOf(page, '#output')];
        assert.equal(output.y, source.y, `${name} at ${width} px: the output ${output.y - source.y} px lower`);
        assert.equal(output.height, source.height, `${name} at ${width} px`);
      }
    }
    await page.close();
  });

  test("at a phone's size the header and the controls take under a fifth of the first screen, with traffic.inp or a 25-character name; the panes stand one under the other", async () => {
    const page = await openPage();
    const name25 = 'a-name-of-25-characters.i';
    assert.equal(name25.length, 25);
    // Each size, the file shown, and the share of the height above the source's start.
    for (const [width, height, shown, above] of [[320, 640, 'blink.inp', 3 / 4], [320, 640, 'traffic.inp', 3 / 4],
      [320, 640, name25, 3 / 4], [360, 740, 'traffic.inp', 3 / 4], [390, 844, 'traffic.inp', 1 / 2]]) {
      if (shown === name25) await openBytes(page, Buffer.from('\tNOP\r\n'), name25);
      else if (shown !== 'blink.inp') await chooseExample(page, shown);
      await page.setViewportSize({ width, height });
      const bottom = await page.evaluate(() => document.getElementById('controls').getBoundingClientRect().bottom + window.scrollY);
      assert.ok(bottom < height / 5, `${width}x${height} with ${shown}: the header and the controls end at ${bottom} px`);
      const source = await page.evaluate(() => document.getElementById('source').getBoundingClientRect().top + window.scrollY);
      assert.ok(source < height * above, `${width}x${height}: the source starts at ${source} px`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, `${width}x${height}: nothing beyond the width`);
      const [sourcePane, output, consolePane] = [await boxOf(page, '#source'), await boxOf(page, '#output'), await boxOf(page, '#console')];
      assert.ok(output.y >= sourcePane.y + sourcePane.height, `${width}x${height}: the output below the source`);
      assert.ok(consolePane.y >= output.y + output.height, `${width}x${height}: the console below the output`);
      assert.ok(sourcePane.x + sourcePane.width <= width && output.x + output.width <= width, `${width}x${height}: within the width`);
    }
    await page.close();
  });

  test('every control is a target of at least 24x24 px, on a phone and on a desktop', async () => {
    const page = await openPage();
    // Every kind of control in view: two files, a fault row, a comparison, the
    // panels of search, replace and go to line, and the settings open.
    await afterRun(page, () => page.setInputFiles('#open', [['fault.inp', '; a fault\r\n LD A B\r\n\tNOP\r\n'], ['other.inp', '\tNOP\r\n']]
      .map(([name, bytes]) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(bytes) }))));
    await compareWith(page, 'blink.expected');
    await openPanels(page);
    await page.click('#settings summary');
    for (const [width, height] of [[1280, 800], [390, 844], [320, 640]]) {
      await page.setViewportSize({ width, height });
      // A file input stands hidden behind its label, which is its target.
      const small = await page.$$eval('button, input:not(.file-input), select, summary, a[href], textarea, label.button', (controls) =>
        controls.map((control) => ({ control, box: control.getBoundingClientRect() }))
          .filter(({ control, box }) => box.width > 0 && box.height > 0 && getComputedStyle(control).visibility === 'visible')
          .filter(({ box }) => box.width < 24 || box.height < 24)
          .map(({ control, box }) => `${control.id || control.className || control.textContent}: ${box.width}x${box.height}`));
      assert.deepEqual(small, [], `${width}x${height}`);
      assert.ok(await page.locator('#faults button:visible').count() > 0 && await page.locator('.file-close:visible').count() > 0
        && await page.isVisible('#echo') && await page.isVisible('#font-size')
        && await page.locator('#output .cm-search input[type="checkbox"]').count() > 0, 'the controls measured are in view');
    }
    await page.close();
  });
});

describe('keys and settings', () => {
  test('Keys and F1 open one dialog of the keys by pane; Esc closes it and the focus goes back', async () => {
    const page = await openPage();
    assert.equal(await page.isVisible('#keys-dialog'), false);
    await page.click('#keys');
    assert.ok(await page.isVisible('#keys-dialog'));
    const headings = await page.$$eval('#keys-dialog h3', (all) => all.map((h) => h.textContent));
    assert.deepEqual(headings, ['Anywhere on the page', 'TLCS-42 source', 'CALM output', 'Faults']);
    for (const key of ['F1', 'F7', 'F8', 'Ctrl+Alt+G', 'Ctrl+Z', 'Ctrl+D', 'Home']) {
      assert.ok((await text(page, '#keys-dialog')).replace(/\s*\+\s*/g, '+').includes(key), key);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#keys-dialog'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');

    await focusPane(page, 'source');
    await page.keyboard.press('F1');
    assert.ok(await page.isVisible('#keys-dialog'));
    assert.equal(await sourceOf(page), latin1(exampleBytes('blink.inp')).replace(/\r\n/g, '\n'));
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#keys-dialog'), false);
    assert.equal(await focusedPane(page), 'source');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the keys dialog lists the keymap table place by place, row for row, its keys as key caps', async () => {
    const { KEY_PLACES, KEYMAP, rowLabel, wordParts } = await import('../src/keymap.js');
    const plain = (words) => wordParts(words).map(([, part]) => part).join('');
    const page = await openPage();
    await page.click('#keys');
    const shown = await page.$$eval('#keys-dialog section', (sections) => sections.map((section) => ({
      title: section.querySelector('h3').textContent,
      named: section.getAttribute('aria-labelledby') === section.querySelector('h3').id,
      rows: Array.from(section.querySelectorAll('dt'), (dt) => [dt.textContent, dt.nextElementSibling.textContent]),
      caps: Array.from(section.querySelectorAll('dt kbd'), (kbd) => kbd.textContent),
    })));
    assert.deepEqual(shown.map(({ title, named, rows }) => ({ title, named, rows })), KEY_PLACES.map((place) => ({
      title: place.title, named: true,
      rows: KEYMAP.filter((row) => row.in.includes(place.id)).map((row) => [plain(rowLabel(row)), plain(row.does)]),
    })));
    assert.deepEqual(shown[0].caps.slice(0, 3), ['F1', 'F7', 'Shift']);
    assert.ok(shown[2].caps.includes('Page Down') && shown[1].caps.includes('Ctrl'), 'caps of several words, Mod as Ctrl');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the page\'s own keys act wherever the focus is: F1, F8 and Ctrl+S from a list, a button, the settings', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    const places = [
      ['the example list', () => page.focus('#example')],
      ['a file of the list', () => page.focus('#files li button')],
      ['the text size', async () => { await page.click('#settings summary'); await page.focus('#font-size'); }],
      ['the bar', () => page.focus('#reports-size')],
    ];
    for (const [place, focus] of places) {
      await focus();
      await page.keyboard.press('F1');
      assert.ok(await page.isVisible('#keys-dialog'), place + ': F1');
      await page.keyboard.press('Escape');
      assert.equal(await page.isVisible('#keys-dialog'), false, place);
      await focus();
      await page.keyboard.press('F8');
      // The faulty line said, and the caret in the source (read without asking whether the window has the focus).
      assert.deepEqual(await page.evaluate(() => [document.getElementById('announcement').textContent.split(':')[0],
        document.getElementById('source').contains(document.activeElement)]), ['Line 2', true], place + ': F8 to the faulty line');
      await focus();
      const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Control+s')]);
      assert.equal(download.suggestedFilename(), 'OUTPUT.INP', place + ': Ctrl+S');
      await page.evaluate(() => { if (document.getElementById('settings').open) document.querySelector('#settings summary').click(); });
      await focusPane(page, 'source');
      await page.keyboard.press('Control+Home');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('each size and width the settings list is what it says: every choice takes the panes to it', async () => {
    const page = await openPage();
    await page.click('#settings summary');
    const choices = (id) => page.$$eval(`#${id} option`, (options) => options.map((option) => [option.value, option.textContent]));
    const sizes = await choices('font-size');
    const widths = await choices('tab-width');
    assert.ok(sizes.length > 1 && widths.length > 1, 'choices to make');
    assert.deepEqual(await choices('theme'), [['system', 'system'], ['light', 'light'], ['dark', 'dark']]);
    for (const [value, words] of sizes) {
      await page.selectOption('#font-size', value);
      assert.equal(words, value + ' px');
      assert.equal(await page.$eval('#source .cm-scroller', (s) => getComputedStyle(s).fontSize), value + 'px', words);
    }
    for (const [value, words] of widths) {
      await page.selectOption('#tab-width', value);
      assert.equal(words, value);
      assert.equal(await page.$eval('#output .cm-content', (c) => getComputedStyle(c).tabSize), value, words);
    }
    // Kept, a choice comes back; a value stored that the list lacks is taken as unset.
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('varnoske-settings')));
    assert.deepEqual([kept.fontSize, kept.tabWidth], [Number(sizes.at(-1)[0]), Number(widths.at(-1)[0])]);
    await page.evaluate(() => localStorage.setItem('varnoske-settings', JSON.stringify({ fontSize: 15, tabWidth: 4, theme: 'blue' })));
    const again = await openPage({ kept: true });
    assert.deepEqual(await again.evaluate(() => ['theme', 'font-size', 'tab-width'].map((id) => document.getElementById(id).value)),
      ['system', '13', '4']);
    assert.equal(await again.$eval('#source .cm-scroller', (s) => getComputedStyle(s).fontSize), '13px');
    assert.deepEqual([...page.errors, ...again.errors], []);
    await again.close();
    await page.close();
  });

  test('the TAB width chosen holds in every file of the list, those opened after it and those shown before', async () => {
    const page = await openPage();
    const tabSize = () => page.$eval('#source .cm-content', (c) => getComputedStyle(c).tabSize);
    await page.click('#settings summary');
    await page.selectOption('#tab-width', '4');
    assert.equal(await tabSize(), '4');
    await page.click('#settings summary');
    await afterRun(page, () => page.setInputFiles('#open', ['traffic.inp', 'blink.inp'].map((name) =>
      ({ name, mimeType: 'text/plain', buffer: exampleBytes(name) }))));
    assert.equal(await tabSize(), '4', 'a file opened after the choice');
    await afterRun(page, () => page.click('#files li:nth-child(2) button'));
    assert.equal(await tabSize(), '4', 'another file opened after the choice, shown');
    await page.click('#settings summary');
    await page.selectOption('#tab-width', '2');
    await page.click('#settings summary');
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    assert.equal(await tabSize(), '2', 'a file shown before the choice');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the theme, the text size and the TAB width are kept across a reload', async () => {
    const page = await openPage();
    await page.emulateMedia({ colorScheme: 'light' });
    const ground = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const light = await ground();
    assert.equal(await page.$eval('#theme', (s) => s.value), 'system');
    assert.equal(await page.$eval('#tab-width', (s) => s.value), '8');
    assert.equal(await page.$eval('#source .cm-content', (c) => getComputedStyle(c).tabSize), '8');

    await page.click('#settings summary');
    await page.selectOption('#theme', 'dark');
    const dark = await ground();
    assert.notEqual(dark, light);
    // The dark chosen here is the system's dark.
    const names = ['bg', 'panel', 'ink', 'muted', 'accent', 'fault', 'code-bg', 'lit', 'tint-0', 'tk-mnemonic', 'focus', 'deleted'];
    const chosen = await cssColours(page, names);
    await page.selectOption('#theme', 'system');
    await page.emulateMedia({ colorScheme: 'dark' });
    assert.deepEqual(await cssColours(page, names), chosen);
    assert.equal(await ground(), dark);
    await page.selectOption('#theme', 'light');
    assert.equal(await ground(), light);
    await page.emulateMedia({ colorScheme: 'light' });
    await page.selectOption('#theme', 'dark');
    await page.selectOption('#font-size', '18');
    await page.selectOption('#tab-width', '4');
    assert.equal(await page.$eval('#source .cm-scroller', (s) => getComputedStyle(s).fontSize), '18px');
    assert.equal(await page.$eval('#source .cm-content', (c) => getComputedStyle(c).tabSize), '4');

    // A reload (the source kept), and Start afresh, leave them.
    const again = await openPage({ kept: true });
    await again.emulateMedia({ colorScheme: 'light' });
    await again.click('#start-afresh');
    await again.reload();
    await again.waitForSelector('#output[data-run]');
    assert.equal(await again.$eval('#theme', (s) => s.value), 'dark');
    assert.equal(await again.evaluate(() => getComputedStyle(document.body).backgroundColor), dark);
    assert.equal(await again.$eval('#font-size', (s) => s.value), '18');
    assert.equal(await again.$eval('#output .cm-scroller', (s) => getComputedStyle(s).fontSize), '18px');
    for (const pane of ['source', 'output', 'console']) {
      assert.equal(await again.$eval(`#${pane} .cm-content`, (c) => getComputedStyle(c).tabSize), '4', pane);
    }
    assert.deepEqual(again.errors, []);
    await again.close();
    await page.close();
  });

  test('axe-core finds no violation with the file list, the keys dialog and a comparison shown, in light and in dark', async () => {
    const page = await openPage();
    await page.evaluate(fs.readFileSync(path.join(root, 'web', 'test', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8'));
    const violations = () => page.evaluate(async () => (await window.axe.run(document)).violations.map((v) =>
      `${v.id}: ${v.nodes.map((n) => n.target.join(' ') + ' ' + n.failureSummary).join('; ')}`));
    // Three files in the list, each with its Close button; the one shown is blink.inp.
    await page.setInputFiles('#open', [['blink.inp', 'blink.inp'], ['traffic.inp', 'traffic.inp'], ['again.inp', 'blink.inp']]
      .map(([name, example]) => ({ name, mimeType: 'text/plain', buffer: exampleBytes(example) })));
    await page.waitForFunction(() => window.varnoske.files().length === 3 && window.varnoske.files().every((file) => file.lines !== null));
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await page.locator('#files .file-close').count(), 3);
    const lines = latin1(exampleBytes('blink.expected')).split('\r\n');
    lines[1] = '; an earlier conversion';
    await page.setInputFiles('#reference', { name: 'old.out', mimeType: 'text/plain', buffer: Buffer.from(lines.join('\r\n')) });
    await page.waitForFunction(() => window.varnoske.differences() === 1);
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      assert.deepEqual(await violations(), [], `${scheme}, a comparison shown`);
      await page.click('#settings summary');
      assert.deepEqual(await violations(), [], `${scheme}, the settings open`);
      await page.click('#settings summary');
      await page.click('#keys');
      assert.deepEqual(await violations(), [], `${scheme}, the keys shown`);
      await page.keyboard.press('Escape');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('a whole project', () => {
  const filesOf = (page) => page.evaluate(() => window.varnoske.files());
  // The counts the program gives for a file: lines and lines with a fault, from its summary.
  function nativeCounts(bytes, name) {
    const run = runNative(bytes, name);
    const [, lines, errors] = /Source lines \/ errors: (\d+) \/ (\d+)/.exec(run.console);
    return { name, lines: Number(lines), errors: Number(errors), run };
  }
  const faulty = Buffer.from('; two faults\r\n\tLD\tA B\r\n\tLD\tA B\r\n\tNOP\r\n', 'latin1');
  const fileOf = (name, bytes) => ({ name, mimeType: 'text/plain', buffer: bytes });
  async function openThree(page) {
    await afterRun(page, () => page.setInputFiles('#open', [
      fileOf('traffic.inp', exampleBytes('traffic.inp')), fileOf('Faulty.asm', faulty), fileOf('blink.inp', exampleBytes('blink.inp')),
    ]));
    await page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
  }
  async function saveAll(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-all')]);
    return { name: download.suggestedFilename(), entries: unzip(fs.readFileSync(await download.path())) };
  }
  const entryNames = (page) => page.$$eval('#files li', (items) => items.map((item) => item.querySelector('.file-name').textContent));
  const current = (page) => page.$eval('#files [aria-current="true"] .file-name', (name) => name.textContent);

  test('files opened together each get an entry with their counts; a click or Enter opens one', async () => {
    const page = await openPage();
    await openThree(page);
    // The three in their order, in place of the example the page started with; the first of them shown.
    assert.deepEqual(await entryNames(page), ['traffic.inp', 'Faulty.asm', 'blink.inp']);
    assert.equal(await current(page), 'traffic.inp');
    assert.equal(await sourceOf(page), latin1(exampleBytes('traffic.inp')).replace(/\r\n/g, '\n'));
    const expected = [
      nativeCounts(exampleBytes('traffic.inp'), 'traffic.inp'), nativeCounts(faulty, 'Faulty.asm'),
      nativeCounts(exampleBytes('blink.inp'), 'blink.inp'),
    ];
    assert.ok(expected[1].errors === 2, 'the faulty file has two lines with a fault');
    assert.deepEqual(await filesOf(page), expected.map(({ name, lines, errors }) => ({ name, lines, errors, warnings: 0 })));
    assert.match(await page.$eval('#files li:nth-child(2)', (item) => item.textContent), /4 lines, 2 faults, 0 warnings/);
    // A click opens Faulty.asm: its source, output, console and faults.
    await afterRun(page, () => page.click('#files li:nth-child(2) button'));
    assert.equal(await current(page), 'Faulty.asm');
    assert.equal(await outputOf(page), latin1(expected[1].run.output));
    assert.equal(await consoleOf(page), expected[1].run.console);
    assert.equal(await faultCount(page), 2);
    // Enter on the last entry opens blink.inp.
    await page.focus('#files li:nth-child(3) button');
    await afterRun(page, () => page.keyboard.press('Enter'));
    assert.equal(await current(page), 'blink.inp');
    assert.equal(await outputOf(page), latin1(fs.readFileSync(path.join(root, 'examples', 'blink.expected'))));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('each file keeps its own source and undo history, and the kept session holds them all', async () => {
    let page = await openPage();
    await openThree(page); // traffic.inp shown
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; traffic edited'));
    const trafficEdited = await sourceOf(page);
    await afterRun(page, () => page.click('#files li:nth-child(2) button'));
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('\tLD\tA,#1'));
    // Back to traffic.inp: its edit is there, and undo takes back its own edit only.
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    assert.equal(await sourceOf(page), trafficEdited);
    assert.deepEqual((await filesOf(page))[1], { name: 'Faulty.asm', lines: 5, errors: 2, warnings: 0 });
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.equal(await sourceOf(page), latin1(exampleBytes('traffic.inp')).replace(/\r\n/g, '\n'));
    await afterRun(page, () => page.keyboard.press('Control+y'));
    await afterRun(page, () => page.click('#files li:nth-child(2) button'));
    const faultyEdited = latin1(faulty).replace(/\r\n/g, '\n') + '\tLD\tA,#1';
    assert.equal(await sourceOf(page), faultyEdited);
    assert.equal(await page.evaluate(() => window.varnoske.kept()), 'indexeddb');
    await page.close();

    // Opened again: every file, the one shown, and each one's text.
    page = await openPage({ kept: true });
    await page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
    assert.deepEqual(await entryNames(page), ['traffic.inp', 'Faulty.asm', 'blink.inp']);
    assert.equal(await current(page), 'Faulty.asm');
    assert.equal(await sourceOf(page), faultyEdited);
    assert.equal(await outputOf(page), latin1(runNative(Buffer.from(faultyEdited, 'latin1'), 'Faulty.asm').output));
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    assert.equal(await sourceOf(page), trafficEdited);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Save all: one ZIP with each output under the name the program gives it', async () => {
    const page = await openPage();
    await openThree(page);
    await openBytes(page, exampleBytes('blink.inp'), 'blink.inp'); // a second blink.inp
    await page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
    // An edit not yet translated is in the ZIP as it stands.
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('; end');
    const saved = await saveAll(page);
    assert.equal(saved.name, 'varnoske-outputs.zip');
    assert.deepEqual(Object.keys(saved.entries).sort(), ['BLINK-2.OUT', 'BLINK.OUT', 'FAULTY.OUT', 'TRAFFIC.OUT']);
    assert.deepEqual(saved.entries['BLINK.OUT'], fs.readFileSync(path.join(root, 'examples', 'blink.expected')));
    assert.deepEqual(saved.entries['BLINK-2.OUT'], saved.entries['BLINK.OUT']);
    assert.deepEqual(saved.entries['FAULTY.OUT'], runNative(faulty, 'Faulty.asm').output);
    const trafficEdited = Buffer.from(latin1(exampleBytes('traffic.inp')).replace(/\r\n/g, '\n') + '; end', 'latin1');
    assert.deepEqual(saved.entries['TRAFFIC.OUT'], runNative(trafficEdited, 'traffic.inp').output);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Close takes a file out of the list, asking first when its edits are not saved; the list is kept so', async () => {
    let page = await openPage();
    await openThree(page); // traffic.inp shown
    // blink.inp, not shown and unedited: out at once.
    await page.click('#files li:nth-child(3) .file-close');
    assert.deepEqual(await entryNames(page), ['traffic.inp', 'Faulty.asm']);
    assert.equal(await current(page), 'traffic.inp');
    // Faulty.asm, shown and edited: the page asks; dismissed, it stays.
    await afterRun(page, () => page.click('#files li:nth-child(2) button'));
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.type('; edit\n'));
    page.once('dialog', (dialog) => dialog.dismiss());
    await page.click('#files li:nth-child(2) .file-close');
    assert.deepEqual(await entryNames(page), ['traffic.inp', 'Faulty.asm']);
    // Accepted: it goes, and the file before it is shown.
    page.once('dialog', (dialog) => dialog.accept());
    await afterRun(page, () => page.click('#files li:nth-child(2) .file-close'));
    assert.deepEqual(await entryNames(page), ['traffic.inp']);
    assert.equal(await current(page), 'traffic.inp');
    assert.equal(await outputOf(page), latin1(runNative(exampleBytes('traffic.inp'), 'traffic.inp').output));
    // The only file has no Close.
    assert.equal(await page.locator('#files .file-close').count(), 0);
    assert.equal(await page.evaluate(() => window.varnoske.kept()), 'indexeddb');
    await page.close();
    page = await openPage({ kept: true });
    assert.deepEqual(await entryNames(page), ['traffic.inp']);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('files dropped together each get an entry', async () => {
    const page = await openPage();
    await afterRun(page, () => page.evaluate(([a, b]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(a)], 'one.inp'));
      transfer.items.add(new File([Uint8Array.from(b)], 'two.inp'));
      for (const type of ['dragenter', 'dragover', 'drop']) {
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }
    }, [Array.from(exampleBytes('traffic.inp')), Array.from(faulty)]));
    assert.deepEqual(await entryNames(page), ['one.inp', 'two.inp']);
    assert.equal(await current(page), 'one.inp');
    assert.equal(await outputOf(page), latin1(runNative(exampleBytes('traffic.inp'), 'one.inp').output));
    await page.close();
  });

  test('axe-core finds no violation in the file list, the controls and the link note, in light and in dark', async () => {
    const page = await openPage();
    await openThree(page);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#share');
    await page.waitForFunction(() => !document.getElementById('link-note').hidden);
    await page.evaluate(fs.readFileSync(path.join(root, 'web', 'test', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8'));
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      const found = await page.evaluate(async () => {
        const result = await window.axe.run({ include: [['#files'], ['#controls'], ['.pane-head'], ['footer']] });
        return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join('; ')}`);
      });
      assert.deepEqual(found, [], scheme);
    }
    await page.close();
  });
});

describe('a project at hand', () => {
  const entryNames = (page) => page.$$eval('#files li', (items) => items.map((item) => item.querySelector('.file-name').textContent));
  const current = (page) => page.$eval('#files [aria-current="true"] .file-name', (name) => name.textContent);
  const names = (page) => text(page, '#names');
  async function download(page, act) {
    const [file] = await Promise.all([page.waitForEvent('download'), act()]);
    return { name: file.suggestedFilename(), bytes: latin1(fs.readFileSync(await file.path())) };
  }
  async function typeAtEnd(page, typed) {
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type(typed));
  }

  test('an example never replaces edits; Start afresh and an example are undone with their name and line ends', async () => {
    const page = await openPage(); // blink.inp
    const lf = '; motor\n\tLD\tA,#1\n';
    await openBytes(page, Buffer.from(lf, 'latin1'), 'Motor.asm');
    await typeAtEnd(page, '\tNOP');
    // Edited and not saved: the example comes beside it, and Motor.asm keeps its edits.
    await chooseExample(page, 'traffic.inp');
    assert.deepEqual(await entryNames(page), ['Motor.asm', 'traffic.inp']);
    assert.equal(await current(page), 'traffic.inp');
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    assert.equal(await sourceOf(page), lf + '\tNOP');
    // Start afresh, then undo: the text, its name and its LF line ends are back.
    await afterRun(page, () => page.click('#start-afresh'));
    assert.deepEqual([await names(page), await current(page)], ['OUTPUT.INP \u2192 OUTPUT.OUT', 'OUTPUT.INP']);
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.deepEqual([await sourceOf(page), await names(page), await current(page)],
      [lf + '\tNOP', 'MOTOR.ASM \u2192 MOTOR.OUT', 'Motor.asm']);
    assert.deepEqual(await download(page, () => page.click('#save-source')), { name: 'Motor.asm', bytes: lf + '\tNOP' });
    // Saved, so nothing is lost: the example takes its place as one step, and undo brings all of it back.
    await chooseExample(page, 'blink.inp');
    assert.deepEqual(await entryNames(page), ['blink.inp', 'traffic.inp']);
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.deepEqual([await sourceOf(page), await names(page), await current(page)],
      [lf + '\tNOP', 'MOTOR.ASM \u2192 MOTOR.OUT', 'Motor.asm']);
    await typeAtEnd(page, '\n');
    assert.equal((await download(page, () => page.click('#save-source'))).bytes, lf + '\tNOP\n');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Ctrl+S saves the source and Ctrl+Shift+S the output; an entry with edits not saved is marked', async () => {
    const page = await openPage();
    const crlf = Buffer.from('\tNOP\r\n', 'latin1');
    await openBytes(page, crlf, 'mark.inp');
    const entry = '#files li:nth-child(1)';
    assert.equal(await page.locator(`${entry} .file-edited`).count(), 0);
    await typeAtEnd(page, '\tLD\tA B');
    assert.equal(await page.locator(`${entry} .file-edited`).count(), 1);
    assert.match(await page.$eval(`${entry} button`, (button) => button.textContent), /mark\.inp.*edits not saved to a file/);
    // A second mark.inp, numbered: the list stays clean for axe-core in both schemes.
    await openBytes(page, crlf, 'mark.inp');
    await page.evaluate(fs.readFileSync(path.join(root, 'web', 'test', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8'));
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      const found = await page.evaluate(async () => (await window.axe.run({ include: [['#files']] })).violations.map((v) => v.id));
      assert.deepEqual(found, [], scheme);
    }
    await afterRun(page, () => page.click(`${entry} button`));
    const edited = '\tNOP\r\n\tLD\tA B';
    assert.deepEqual(await download(page, () => page.keyboard.press('Control+s')), { name: 'mark.inp', bytes: edited });
    assert.equal(await page.locator(`${entry} .file-edited`).count(), 0);
    assert.deepEqual(await download(page, () => page.keyboard.press('Control+Shift+S')),
      { name: 'MARK.OUT', bytes: latin1(runNative(Buffer.from(edited, 'latin1'), 'mark.inp').output) });
    await page.close();
  });

  test('New file, a rename that undo takes back, /D with each file, and entries of the same name told apart, kept so', async () => {
    let page = await openPage(); // blink.inp
    await afterRun(page, () => page.click('#new-file'));
    assert.deepEqual([await entryNames(page), await current(page), await sourceOf(page)], [['blink.inp', 'OUTPUT.INP'], 'OUTPUT.INP', '']);
    await typeAtEnd(page, '\tLD\tA,#1\n');
    // F2 on its entry renames it; the output's name follows; undo in the source takes the rename back.
    await page.focus('#files li:nth-child(2) button');
    page.once('dialog', (dialog) => dialog.accept('Motor.asm'));
    await afterRun(page, () => page.keyboard.press('F2'));
    assert.deepEqual([await entryNames(page), await names(page), await text(page, '#save')],
      [['blink.inp', 'Motor.asm'], 'MOTOR.ASM \u2192 MOTOR.OUT', 'Save MOTOR.OUT']);
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.deepEqual([await entryNames(page), await sourceOf(page)], [['blink.inp', 'OUTPUT.INP'], '\tLD\tA,#1\n']);
    await afterRun(page, () => page.keyboard.press('Control+y'));
    assert.equal(await current(page), 'Motor.asm');
    // /D belongs to the file it was set for.
    await afterRun(page, () => page.check('#echo'));
    assert.equal(await consoleOf(page), runNative(Buffer.from('\tLD\tA,#1\n', 'latin1'), 'Motor.asm', true).console);
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    assert.equal(await page.isChecked('#echo'), false);
    assert.equal(await consoleOf(page), runNative(exampleBytes('blink.inp'), 'blink.inp').console);
    // A second blink.inp: "(2)" in the list, and the name its output has in Save all's ZIP.
    await openBytes(page, exampleBytes('blink.inp'), 'blink.inp');
    await page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
    const twins = () => page.$$eval('#files li', (items) => items.map((item) =>
      [item.querySelector('.file-twin'), item.querySelector('.file-zip')].map((part) => (part ? part.textContent : ''))));
    assert.deepEqual(await twins(page), [['', ''], ['', ''], [' (2)', 'in Save all: BLINK-2.OUT']]);
    await page.evaluate(() => window.varnoske.kept());
    await page.close();

    // Opened again: the names, and each file's /D.
    page = await openPage({ kept: true });
    await page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
    assert.deepEqual(await entryNames(page), ['blink.inp', 'Motor.asm', 'blink.inp']);
    assert.deepEqual(await twins(page), [['', ''], ['', ''], [' (2)', 'in Save all: BLINK-2.OUT']]);
    const echoOf = async (n) => {
      await afterRun(page, () => page.click(`#files li:nth-child(${n}) button`));
      return page.isChecked('#echo');
    };
    assert.deepEqual([await echoOf(2), await echoOf(1)], [true, false]);
    assert.equal(await page.getAttribute('#echo', 'autocomplete'), 'off');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a comparison belongs to the file it was started for; the shown entry is always in view', async () => {
    const page = await openPage(); // blink.inp
    await page.setViewportSize({ width: 1280, height: 600 });
    await page.setInputFiles('#reference', { name: 'blink.expected', mimeType: 'text/plain',
      buffer: fs.readFileSync(path.join(root, 'examples', 'blink.expected')) });
    await page.waitForFunction(() => window.varnoske.differences() === 0);
    const many = Array.from({ length: 14 }, (_, i) => ({ name: `part${i + 1}.inp`, mimeType: 'text/plain', buffer: Buffer.from(`\tLD\tA,#${i}\r\n`) }));
    await afterRun(page, () => page.setInputFiles('#open', many));
    assert.equal(await page.isVisible('#comparison'), false);
    assert.equal(await page.evaluate(() => window.varnoske.differences()), null);
    await openBytes(page, exampleBytes('traffic.inp'), 'last.inp');
    // The list scrolls, and the shown entry, the last, is within it.
    const placed = await page.$eval('#files ul', (list) => {
      const shown = list.querySelector('[aria-current="true"]').getBoundingClientRect();
      const box = list.getBoundingClientRect();
      return { scrolls: list.scrollHeight > list.clientHeight, inView: shown.top >= box.top - 1 && shown.bottom <= box.bottom + 1 };
    });
    assert.deepEqual(placed, { scrolls: true, inView: true });
    // Back to blink.inp: its comparison is on again.
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    await page.waitForFunction(() => window.varnoske.differences() === 0);
    assert.match(await text(page, '#difference-count'), /Equal to blink\.expected/);
    await page.close();
  });

  test('a setting wraps long lines in both panes, and stays', async () => {
    const page = await openPage();
    const long = '\tDATA\t' + Array.from({ length: 60 }, (_, i) => String(i)).join(',') + '\t; ' + 'x'.repeat(200) + '\n';
    await typeSource(page, long);
    const wide = () => page.evaluate(() => ['source', 'output'].map((id) => {
      const scroller = document.querySelector(`#${id} .cm-scroller`);
      return scroller.scrollWidth > scroller.clientWidth + 1;
    }));
    assert.deepEqual(await wide(), [true, true]);
    await page.click('#settings summary');
    await page.check('#wrap');
    await page.waitForFunction(() => document.querySelector('#source .cm-content').classList.contains('cm-lineWrapping'));
    assert.deepEqual(await wide(), [false, false]);
    // A page opened now wraps too. The browser may pass the setting on to it a
    // little after it has read the settings, which it then takes up.
    const again = await openPage({ kept: true });
    await again.waitForFunction(() => ['source', 'output'].every((id) =>
      document.querySelector(`#${id} .cm-content`).classList.contains('cm-lineWrapping')), null, { timeout: 10000 })
      .catch(async (error) => {
        const stored = (p) => p.evaluate(() => localStorage.getItem('varnoske-settings'));
        throw new Error(`not wrapped: stored ${await stored(page)} in the first page, ${await stored(again)} in the second`,
          { cause: error });
      });
    assert.equal(await again.isChecked('#wrap'), true);
    await again.click('#settings summary');
    await again.uncheck('#wrap');
    await again.close();
    await page.close();
  });

  test('a setting changed in one tab is taken up by the others, and undoes none of their own', async () => {
    const first = await openPage();
    const second = await openPage({ kept: true });
    const shown = (page) => page.evaluate(() => ({
      theme: document.getElementById('theme').value, fontSize: document.getElementById('font-size').value,
      wrap: document.getElementById('wrap').checked,
      wrapped: document.querySelector('#source .cm-content').classList.contains('cm-lineWrapping'),
      dark: document.documentElement.dataset.theme === 'dark',
    }));
    const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('varnoske-settings')));
    await first.click('#settings summary');
    await first.selectOption('#theme', 'dark');
    await second.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    // The second, which read the settings before the theme changed, sets two of its own.
    await second.click('#settings summary');
    await second.selectOption('#font-size', '16');
    await second.check('#wrap');
    const all = { theme: 'dark', fontSize: '16', wrap: true, wrapped: true, dark: true };
    await first.waitForFunction(() => document.querySelector('#source .cm-content').classList.contains('cm-lineWrapping'));
    await first.waitForFunction(() => document.getElementById('font-size').value === '16');
    assert.deepEqual(await shown(first), all);
    assert.deepEqual(await shown(second), all);
    assert.deepEqual((({ theme, fontSize, wrap }) => ({ theme, fontSize, wrap }))(await stored(second)),
      { theme: 'dark', fontSize: 16, wrap: true });
    await second.selectOption('#theme', 'system');
    await second.selectOption('#font-size', '13');
    await second.uncheck('#wrap');
    await second.close();
    await first.close();
  });
});

// The edges users met, each at the size it was found: a rename onto a taken
// name, the name a download gets, Copy output on a stale output and without
// the Clipboard API, a file opened just before a reload, the example nobody
// touched, and the counts the status line gives.
describe('the edges users met', () => {
  const entryNames = (page) => page.$$eval('#files li', (items) => items.map((item) => item.querySelector('.file-name').textContent));
  // Each entry's number among those of its name, and its output's name in Save all when numbered.
  const twins = (page) => page.$$eval('#files li', (items) => items.map((item) =>
    [item.querySelector('.file-twin'), item.querySelector('.file-zip')].map((part) => (part ? part.textContent.trim() : ''))));
  const asFile = (name, bytes) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });
  const allTranslated = (page) => page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
  // Answers the page's questions in turn (a text: accepted with it; null:
  // dismissed); what was asked, and stop() to answer no more.
  function answering(page, answers) {
    const asked = [];
    const answer = (dialog) => {
      asked.push(dialog.message());
      const given = answers.shift();
      return given === null || given === undefined ? dialog.dismiss() : dialog.accept(given);
    };
    page.on('dialog', answer);
    return { asked, stop: () => page.off('dialog', answer) };
  }
  function generatedBytes(lines) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
    execFileSync(generator, [String(lines), path.join(dir, 'gen.inp')]);
    const bytes = fs.readFileSync(path.join(dir, 'gen.inp'));
    fs.rmSync(dir, { recursive: true, force: true });
    return bytes;
  }

  test('a rename onto a name another entry has is refused and asked again; a double click renames as F2 does', async () => {
    const page = await openPage();
    const sources = { 'a.inp': '; a\r\n\tNOP\r\n', 'b.inp': '; b\r\n\tLD\tA,#1\r\n' };
    await afterRun(page, () => page.setInputFiles('#open', Object.entries(sources).map(([name, bytes]) => asFile(name, bytes))));
    await allTranslated(page);
    assert.deepEqual(await entryNames(page), ['a.inp', 'b.inp']);
    // A double click on a.inp, answered with b.inp, then B.INP (the same
    // name but for its case), then c.inp.
    const dialogs = answering(page, ['b.inp', 'B.INP', 'c.inp']);
    await afterRun(page, () => page.dblclick('#files li:nth-child(1) button'));
    dialogs.stop();
    assert.deepEqual(dialogs.asked, ['A new name for a.inp:',
      'b.inp is the name of another file of the list. Another name for a.inp:',
      'b.inp is the name of another file of the list. Another name for a.inp:']);
    assert.deepEqual([await entryNames(page), await twins(page)], [['c.inp', 'b.inp'], [['', ''], ['', '']]]);
    assert.equal(await text(page, '#names'), 'C.INP \u2192 C.OUT');
    // F2 on c.inp, answered b.inp, then Cancel: nothing changes, and the status says why.
    await page.focus('#files li:nth-child(1) button');
    const cancelled = answering(page, ['b.inp', null]);
    await page.keyboard.press('F2');
    await page.waitForFunction(() => /^Not renamed/.test(document.getElementById('status').textContent));
    cancelled.stop();
    assert.equal(cancelled.asked.length, 2);
    assert.equal(await text(page, '#status'), 'Not renamed: b.inp is the name of another file of the list.');
    assert.deepEqual(await entryNames(page), ['c.inp', 'b.inp']);
    // Another name whose output's name b.inp's has (B.OUT): allowed, and
    // b.inp, named first, keeps B.OUT in Save all; the renamed file's is numbered.
    const other = answering(page, ['b.asm']);
    await afterRun(page, () => page.dblclick('#files li:nth-child(1) button'));
    other.stop();
    assert.deepEqual([await entryNames(page), await twins(page)], [['b.asm', 'b.inp'], [['', 'in Save all: B-2.OUT'], ['', '']]]);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-all')]);
    const entries = unzip(fs.readFileSync(await download.path()));
    assert.deepEqual(entries['B.OUT'], runNative(Buffer.from(sources['b.inp'], 'latin1'), 'b.inp').output);
    assert.deepEqual(entries['B-2.OUT'], runNative(Buffer.from(sources['a.inp'], 'latin1'), 'b.asm').output);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the Save button shows the name the browser saves, the program\'s own beside it', async () => {
    const page = await openPage();
    for (const [given, program, saved] of [['../up.inp', '../UP.OUT', '_UP.OUT'], ['sub/dir.inp', 'SUB/DIR.OUT', 'SUB_DIR.OUT'],
      ['..\\..\\evil.inp', '..\\..\\EVIL.OUT', '_.._EVIL.OUT'], ['~ tilde .inp', '~ TILDE .OUT', 'TILDE .OUT']]) {
      const dialogs = answering(page, [given]);
      await afterRun(page, () => page.dblclick('#files li:nth-child(1) button'));
      dialogs.stop();
      assert.equal(await text(page, '#names'), given.replace(/[a-z]/g, (c) => c.toUpperCase()) + ' \u2192 ' + program, given);
      assert.equal(await text(page, '#save'), 'Save ' + saved, given);
      assert.equal((await savedFile(page)).name, saved, given);
    }
    await page.close();
  });

  test('Copy output on a stale output copies the output of the source as it stands, once it is shown', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await openPage();
    await page.evaluate(() => navigator.clipboard.writeText('the old text'));
    await page.evaluate(() => {
      window.said = [];
      const status = document.getElementById('status');
      new MutationObserver(() => window.said.push(status.textContent)).observe(status, { childList: true, characterData: true, subtree: true });
    });
    const bytes = generatedBytes(200000);
    await page.setInputFiles('#open', asFile('stale.inp', bytes));
    await page.waitForSelector('#output-pane[aria-busy="true"]');
    await page.click('#copy');
    assert.equal(await page.getAttribute('#copy', 'aria-disabled'), 'false', 'the browser can wait: Copy output is not disabled');
    await page.evaluate(() => window.varnoske.translated());
    await page.waitForFunction(() => /clipboard|did not/.test(document.getElementById('status').textContent), null, { timeout: 60000 });
    const output = latin1(runNative(bytes, 'stale.inp').output);
    const lines = await page.evaluate((n) => new Intl.NumberFormat().format(n), output.split('\r\n').length - 1);
    assert.equal(await text(page, '#status'), `The output (${lines} lines) is on the clipboard.`);
    assert.ok((await page.evaluate(() => window.said)).includes('Copy output waits for the translation: it copies the output once it is shown.'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), output);
    await context.clearPermissions();
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('without the Clipboard API (a page over plain http) Copy output copies all the same, or says to press again', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const reader = await openPage(); // reads the clipboard, with the API
    await reader.evaluate(() => navigator.clipboard.writeText('the old text'));
    const page = await openPage({ beforeScripts: () => { Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined }); } });
    assert.equal(await page.evaluate(() => typeof navigator.clipboard), 'undefined');
    await chooseExample(page, 'traffic.inp');
    const expected = latin1(runNative(exampleBytes('traffic.inp'), 'traffic.inp').output);
    await page.click('#copy');
    await page.waitForFunction(() => /clipboard|did not/.test(document.getElementById('status').textContent));
    assert.equal(await text(page, '#status'), `The output (${expected.split('\r\n').length - 1} lines) is on the clipboard.`);
    await reader.bringToFront();
    assert.equal(await reader.evaluate(() => navigator.clipboard.readText()), expected);
    // Stale: the copy command works only at the click, so the page says to
    // press again, and means it. Copy output is pressed as the marks come.
    await page.bringToFront();
    await page.evaluate(() => {
      const pane = document.getElementById('output-pane');
      new MutationObserver((records, observer) => {
        if (pane.getAttribute('aria-busy') !== 'true') return;
        observer.disconnect();
        const copy = document.getElementById('copy');
        copy.click();
        window.whileStale = { disabled: copy.getAttribute('aria-disabled'), status: document.getElementById('status').textContent };
      }).observe(pane, { attributes: true, attributeFilter: ['aria-busy'] });
    });
    await page.setInputFiles('#open', asFile('stale.inp', generatedBytes(100000)));
    await page.waitForFunction(() => window.whileStale);
    assert.deepEqual(await page.evaluate(() => window.whileStale), { disabled: 'true', status:
      'The output shown is out of date, and this browser copies only at once: press Copy output again once the output is shown.' });
    await page.evaluate(() => window.varnoske.translated());
    await reader.bringToFront();
    assert.equal(await reader.evaluate(() => navigator.clipboard.readText()), expected);
    await context.clearPermissions();
    assert.deepEqual(page.errors, []);
    await reader.close();
    await page.close();
  });

  // Reloads the page as a person would; 'asked' when the page asks first
  // (the question then answered: stay), else 'reloaded' once it has.
  async function reloadNow(page) {
    let answer;
    const asked = new Promise((settle) => { answer = (dialog) => { settle('asked'); dialog.dismiss(); }; });
    page.on('dialog', answer);
    const loaded = page.waitForEvent('load', { timeout: 120000 }).then(() => 'reloaded', () => 'never');
    page.evaluate(() => { location.reload(); }).catch(() => {}); // gone with the page it ran in
    const how = await Promise.race([asked, loaded]);
    page.off('dialog', answer);
    return how;
  }

  test('a file opened a moment before a reload is kept, or the page asks first; "Kept" only once it is', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    const earlier = await openPage(); // clears what earlier tests kept, and keeps the example
    assert.equal(await earlier.evaluate(() => window.varnoske.kept()), 'indexeddb');
    await earlier.close();
    const page = await openPage({ kept: true });
    const large = generatedBytes(200000);
    const cases = [['0 ms', 'now.inp', Buffer.from('; now\r\n\tNOP\r\n'), 0], ['150 ms', 'soon.inp', Buffer.from('; soon\r\n\tNOP\r\n'), 150],
      ['while it translates', 'large.inp', large, 0]];
    const expected = [];
    for (const [when, name, bytes, ms] of cases) {
      await page.click('#source .cm-content'); // the person's own act: a page may ask before it goes only after one
      await page.evaluate(() => {
        window.notes = [];
        const kept = document.getElementById('kept');
        new MutationObserver(() => window.notes.push(kept.textContent)).observe(kept, { childList: true, characterData: true, subtree: true });
      });
      await page.setInputFiles('#open', asFile(name, bytes));
      await page.waitForFunction((opened) => window.varnoske.files().some((file) => file.name === opened), name);
      await page.waitForTimeout(ms);
      const notes = await page.evaluate(() => window.notes);
      assert.equal(notes[0], `Keeping ${name} in this browser\u2026`, `${when}: the first word of the note`);
      assert.ok(notes.indexOf('Kept in this browser.') === -1 || notes.indexOf('Kept in this browser.') > 0, when);
      const how = await reloadNow(page);
      if (how === 'asked') {
        assert.equal(await page.evaluate(() => window.varnoske.kept()), 'indexeddb', when);
        assert.equal(await text(page, '#kept'), 'Kept in this browser.', when);
        await page.reload();
      }
      await page.waitForSelector('#output[data-run]');
      expected.push(name);
      assert.deepEqual(await entryNames(page), expected, `${when} (${how})`);
      console.log(`a file opened ${when} before a reload: ${how}`);
    }
    // The large file came back whole, and its counts are written for the reader.
    await page.click('#files li:nth-child(3) button');
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await sourceOf(page), latin1(large).replace(/\r\n/g, '\n'));
    assert.match(await text(page, '#status'), new RegExp('(^|\\. )' + (200000).toLocaleString('en') + ' source lines, 0 with a fault'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  for (const [what, before, entries] of [
    ['untouched', null, [['blink.inp', ''], ['traffic.inp', '']]],
    ['edited', async (page) => {
      await focusPane(page, 'source');
      await afterRun(page, () => page.keyboard.type('; mine\n'));
    }, [['blink.inp', ''], ['blink.inp', '(2)'], ['traffic.inp', '']]],
    ['replaced by another example', (page) => chooseExample(page, 'traffic.inp'), [['traffic.inp', ''], ['blink.inp', ''], ['traffic.inp', '(2)']]],
  ]) {
    test(`the example the page starts with, ${what}, ${before ? 'stays beside' : 'gives way to'} the files opened`, async () => {
      const page = await openPage();
      if (before) await before(page);
      await afterRun(page, () => page.setInputFiles('#open', [asFile('blink.inp', exampleBytes('blink.inp')), asFile('traffic.inp', exampleBytes('traffic.inp'))]));
      await allTranslated(page);
      assert.deepEqual(await entryNames(page), entries.map(([name]) => name));
      assert.deepEqual((await twins(page)).map(([twin]) => twin), entries.map(([, twin]) => twin));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the status line counts the lines with a warning, not the warnings', async () => {
    const page = await openPage();
    // Line 1 too long as read and cut by its translation: two warnings; line 3 one.
    const source = '\tLD\tA,#1\t;' + 'x'.repeat(300) + '\n\tNOP\n;' + 'y'.repeat(260) + '\n';
    await typeSource(page, source);
    const { diagnostics } = runNative(Buffer.from(source, 'latin1'), 'output.inp');
    const warnings = Array.from(diagnostics.matchAll(/^[^\n]*?:(\d+): warning: /gm), ([, line]) => Number(line));
    assert.deepEqual(warnings, [1, 1, 3]);
    assert.match(await text(page, '#status'), /^3 source lines, 0 with a fault, 2 with a warning; translated in/);
    await page.close();
  });

  test('the bar over the console and the faults: a 24 px target; Home and End take it to its ends', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    const bar = await page.locator('#reports-size').boundingBox();
    assert.ok(bar.height >= 24, `the bar is ${bar.height} px high`);
    const consoleHeight = async () => (await page.locator('#console-pane').boundingBox()).height;
    await page.focus('#reports-size');
    await page.keyboard.press('End');
    const most = await consoleHeight();
    const panes = await page.locator('#source-pane').boundingBox();
    assert.ok(panes.height <= 200, `End: the console and the faults at their most, the panes ${panes.height} px`);
    await page.keyboard.press('ArrowDown');
    assert.ok(await consoleHeight() < most, 'an arrow moves it back');
    await page.keyboard.press('Home');
    assert.ok(Math.abs(await consoleHeight() - 48) <= 1, `Home: the console and the faults at their least, ${await consoleHeight()} px`);
    assert.equal(await page.getAttribute('#reports-size', 'aria-valuenow'), String(Math.round(100 * 48 / (await page.locator('#panes').boundingBox()).height)));
    await page.close();
  });
});

describe('a link to share', () => {
  // A page opened at a link; kept: with what an earlier page kept, else afresh.
  async function openLink(link, { kept = false } = {}) {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    if (!kept) {
      await page.addInitScript(() => {
        if (sessionStorage.getItem('cleared')) return;
        sessionStorage.setItem('cleared', '1');
        localStorage.clear();
        indexedDB.deleteDatabase('varnoske');
      });
    }
    await page.goto(link);
    await page.waitForSelector('#output[data-run]');
    await page.evaluate(() => window.varnoske.translated());
    return page;
  }
  // A link as the page writes one, made here: form, flags, name, bytes, deflated, base64url.
  const linkOf = (bytes, name, { form = 1, flags = 0 } = {}) => {
    const label = Buffer.from(name, 'utf8');
    const plain = Buffer.concat([Buffer.from([form, flags, label.length]), label, Buffer.from(bytes)]);
    return pathToFileURL(pagePath).href + '#share=' + zlib.deflateRawSync(plain).toString('base64url');
  };
  const filesOf = (page) => page.evaluate(() => window.varnoske.files());
  const note = (page) => page.$eval('#link-note', (element) => (element.hidden ? '' : element.textContent));

  test('a link opened in a fresh page gives the same source, its name and /D', async () => {
    let page = await openPage();
    await openBytes(page, exampleBytes('traffic.inp'), 'Lights.inp');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; shared \u00e9'));
    await afterRun(page, () => page.check('#echo'));
    const source = await sourceOf(page);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#share');
    await page.waitForFunction(() => /clipboard/.test(document.getElementById('link-note').textContent));
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, await page.evaluate(() => window.varnoske.shareLink()));
    assert.ok(link.startsWith(pathToFileURL(pagePath).href + '#share='), link.slice(0, 80));
    await page.close();

    page = await openLink(link);
    assert.equal(await sourceOf(page), source);
    assert.equal(await page.isChecked('#echo'), true);
    assert.deepEqual((await filesOf(page)).map((file) => file.name), ['Lights.inp']);
    const native = runNative(Buffer.from(source, 'latin1'), 'Lights.inp', true);
    assert.equal(await consoleOf(page), native.console);
    assert.equal(await outputOf(page), latin1(native.output));
    assert.match(await note(page), /Opened Lights\.inp from a shared link/);
    // The fragment is taken out of the address: a reload does not open it again.
    assert.equal(await page.evaluate(() => location.hash), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link opened where files are kept adds its source to the list and opens it', async () => {
    let page = await openPage();
    await openBytes(page, exampleBytes('traffic.inp'), 'traffic.inp');
    await page.evaluate(() => window.varnoske.kept());
    await page.close();
    page = await openLink(linkOf(Buffer.from('\tLD\tA,#1\r\n\tNOP\r\n', 'latin1'), 'tiny.inp'), { kept: true });
    await page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
    assert.deepEqual((await filesOf(page)).map((file) => file.name), ['traffic.inp', 'tiny.inp']);
    assert.equal(await sourceOf(page), '\tLD\tA,#1\n\tNOP\n');
    assert.equal(await page.isChecked('#echo'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a cut, altered or hostile link loads nothing and says why; a name is shown as text only', async () => {
    const good = linkOf(exampleBytes('traffic.inp'), 'traffic.inp');
    const [base, data] = good.split('#share=');
    const bomb = Buffer.concat([Buffer.from([1, 0, 5]), Buffer.from('b.inp'), Buffer.alloc(5 * 1024 * 1024, 0x20)]);
    const cases = [
      ['cut', base + '#share=' + data.slice(0, data.length >> 1), /ends too soon|does not inflate/],
      ['not base64url', base + '#share=' + data.slice(0, 20) + '!*' + data.slice(22), /not base64url/],
      ['empty', base + '#share=', /not base64url/],
      ['another form', linkOf(exampleBytes('traffic.inp'), 'x.inp', { form: 2 }), /not of a form/],
      ['unknown flags', linkOf(exampleBytes('traffic.inp'), 'x.inp', { flags: 6 }), /not of a form/],
      ['not deflated', base + '#share=' + Buffer.from('plain text, not deflated at all').toString('base64url'), /does not inflate|ends too soon/],
      ['past 4 MB', base + '#share=' + zlib.deflateRawSync(bomb).toString('base64url'), /would hold more than 4 MB, the most a link may hold\./],
    ];
    for (const [what, link, reason] of cases) {
      const page = await openLink(link);
      assert.match(await note(page), /^This link holds no source the page can open: /, what);
      assert.match(await note(page), reason, what);
      // The page goes on as it was: its example, alone in the list.
      assert.deepEqual((await filesOf(page)).map((file) => file.name), ['blink.inp'], what);
      assert.equal(await outputOf(page), latin1(fs.readFileSync(path.join(root, 'examples', 'blink.expected'))), what);
      assert.deepEqual(page.errors, [], what);
      await page.close();
    }
    // Markup in the name stays text: in the list, the names and the note.
    const name = '<img src=x onerror="window.hit=1">.inp';
    const page = await openLink(linkOf(Buffer.from('\tNOP\r\n', 'latin1'), name));
    assert.equal(await page.$eval('#files .file-name', (element) => element.textContent), name);
    assert.match(await note(page), /Opened <img src=x onerror="window\.hit=1">\.inp from a shared link/);
    assert.equal(await page.$$eval('img', (images) => images.length), 0);
    assert.equal(await page.evaluate(() => window.hit), undefined);
    assert.deepEqual(page.errors, []);
    await page.close();
    // A name that is a path stays one file's name in Save all's ZIP.
    const pathPage = await openLink(linkOf(Buffer.from('\tNOP\r\n', 'latin1'), '../..\\evil.inp'));
    const [download] = await Promise.all([pathPage.waitForEvent('download'), pathPage.click('#save-all')]);
    assert.deepEqual(Object.keys(unzip(fs.readFileSync(await download.path()))), ['_.._EVIL.OUT']);
    await pathPage.close();
  });

  test('a source whose link would pass 64 KB: the page says so and offers Save source', async () => {
    const page = await openPage();
    // Bytes that deflate hardly shrinks: 100 KB of a comment of SHA-256 digits in hex.
    const noise = Array.from({ length: 1600 }, (_, i) => crypto.createHash('sha256').update(String(i)).digest('hex')).join('');
    await openBytes(page, Buffer.from(';' + noise + '\r\n', 'latin1'), 'big.inp');
    assert.equal(await page.evaluate(() => window.varnoske.shareLink() === null), true);
    await page.click('#share');
    assert.match(await note(page), /longer than 64 KB.*Save source/);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'save-source');
    // A small source gives a link within the limit.
    await typeSource(page, '\tNOP\n');
    const link = await page.evaluate(() => window.varnoske.shareLink());
    assert.ok(link.length < 200, String(link.length));
    await page.close();
  });

  // Links of form 2, the form the page writes: a first byte of 0x16, what
  // the link holds (flags, name length, name, bytes) deflated, then its
  // length and CRC-32, little-endian. length and check: as written, else
  // those of what it holds.
  const LINK_FORM = 0x16;
  const heldOf = (bytes, name, flags = 0) => {
    const label = Buffer.from(name, 'utf8');
    return Buffer.concat([Buffer.from([flags, label.length]), label, Buffer.from(bytes)]);
  };
  const checkedLink = (held, { length = held.length, check = zlib.crc32(held), deflated = zlib.deflateRawSync(held) } = {}) => {
    const trailer = Buffer.alloc(8);
    trailer.writeUInt32LE(length, 0);
    trailer.writeUInt32LE(check, 4);
    return pathToFileURL(pagePath).href + '#share=' + Buffer.concat([Buffer.from([LINK_FORM]), deflated, trailer]).toString('base64url');
  };
  // Opens a fragment in a page already open (as a link followed within the
  // page would be): the note it gives, the names of the list, and the
  // source and name shown then.
  const follow = (page, fragment) => page.evaluate(async (hash) => {
    const shown = document.getElementById('link-note');
    shown.hidden = true;
    location.hash = hash;
    while (shown.hidden) await new Promise((settle) => setTimeout(settle, 5));
    return { note: shown.textContent, files: window.varnoske.files().map((file) => file.name), source: window.varnoske.source() };
  }, fragment);
  const fragmentOf = (link) => link.slice(link.indexOf('#'));

  test('a link the page writes carries the length and the CRC-32 of what it holds', async () => {
    const page = await openPage();
    const bytes = exampleBytes('traffic.inp');
    await openBytes(page, bytes, 'Ampel\u2013\u05d0.inp');
    await afterRun(page, () => page.check('#echo'));
    const link = Buffer.from((await page.evaluate(() => window.varnoske.shareLink())).split('#share=')[1], 'base64url');
    assert.equal(link[0], LINK_FORM);
    const held = zlib.inflateRawSync(link.subarray(1, link.length - 8));
    assert.deepEqual(held, heldOf(bytes, 'Ampel\u2013\u05d0.inp', 1));
    assert.equal(link.readUInt32LE(link.length - 8), held.length);
    assert.equal(link.readUInt32LE(link.length - 4), zlib.crc32(held));
    await page.close();
  });

  test('a link altered by one character anywhere, cut or added to is refused and loads nothing, or opens the same source', async () => {
    const bytes = Buffer.from('\tLD\tA,#1\r\n\tNOP\r\n', 'latin1');
    const name = 'tiny.inp';
    const held = heldOf(bytes, name);
    const good = checkedLink(held);
    const page = await openLink(good);
    assert.deepEqual((await filesOf(page)).map((file) => file.name), [name]);
    const text = await sourceOf(page);
    const data = good.split('#share=')[1];
    const raw = Buffer.from(data, 'base64url');
    // raw with the byte at `at` (from the end when negative) changed by xor.
    const flip = (at, xor) => {
      const copy = Buffer.from(raw);
      copy[(at + copy.length) % copy.length] ^= xor;
      return '#share=' + copy.toString('base64url');
    };
    const withHeld = (changed) => fragmentOf(checkedLink(changed, { length: held.length, check: zlib.crc32(held) }));
    const changedAt = (at, value) => {
      const copy = Buffer.from(held);
      copy[at] = value;
      return copy;
    };
    const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
    const other = (c, step) => alphabet[(alphabet.indexOf(c) + step) % 64];
    const cases = [
      // Each part of the link: its form byte, the data, the length, the check, its last character.
      ['form byte: another form', flip(0, 0x08)],
      ['form byte: a deflate stream (form 1)', flip(0, 0x04)],
      ['data: first byte', flip(1, 0x01)],
      ['data: middle', flip(raw.length >> 1, 0x10)],
      ['data: last byte', flip(-9, 0x80)],
      ['length: one more', flip(-8, 0x01)],
      ['length: top byte', flip(-5, 0x01)],
      ['check: low bit', flip(-4, 0x01)],
      ['check: top bit', flip(-1, 0x80)],
      ['end: last character', '#share=' + data.slice(0, -1) + other(data.at(-1), 1)],
      // What it holds changed under the length and check it had: /D, the name's length, the name, the bytes.
      ['held: flags', withHeld(changedAt(0, 1))],
      ['held: name length', withHeld(changedAt(1, name.length - 1))],
      ['held: name', withHeld(changedAt(2, 'T'.charCodeAt(0)))],
      ['held: a byte of the source', withHeld(changedAt(held.length - 3, 'Q'.charCodeAt(0)))],
      ['held: a byte more', fragmentOf(checkedLink(Buffer.concat([held, Buffer.from(' ')]), { length: held.length, check: zlib.crc32(held) }))],
      ['held: a byte less, its length told as it now is', fragmentOf(checkedLink(held.subarray(0, -1), { check: zlib.crc32(held) }))],
      ['held: the bytes of a longer source deflated in its place', fragmentOf(checkedLink(held, { deflated: zlib.deflateRawSync(Buffer.concat([held, held])) }))],
    ];
    for (const cut of [1, 2, 3, 4, 8, 11, 12, data.length >> 1, data.length - 2]) cases.push(['cut by ' + cut, '#share=' + data.slice(0, -cut)]);
    for (const added of ['A', 'AA', 'AAA', 'AAAA', 'xyz', '%20', '&x=1', data.slice(-11), data.slice(-12), '0'.repeat(40)]) {
      cases.push(['added ' + added, '#share=' + data + added]);
    }
    // Every character of the link changed to two others.
    for (let i = 0; i < data.length; ++i) {
      for (const step of [1, 33]) cases.push(['character ' + i + ' +' + step, '#share=' + data.slice(0, i) + other(data[i], step) + data.slice(i + 1)]);
    }
    for (const [what, fragment] of cases) {
      const before = (await filesOf(page)).map((file) => file.name);
      const found = await follow(page, fragment);
      if (found.files.length === before.length) {
        assert.match(found.note, /^This link holds no source the page can open: .*\. Nothing was loaded\.$/, what);
        assert.equal(found.source, text, what);
      } else {
        // Opened: then it is the very source, its name and /D, with the note of a checked link.
        assert.deepEqual([found.files.length, found.files.at(-1), found.source], [before.length + 1, name, text], what);
        assert.equal(found.note, 'Opened ' + name + ' from a shared link.', what);
        assert.equal(await page.isChecked('#echo'), false, what);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link of form 1 still opens, with a note that it carries no check', async () => {
    const bytes = exampleBytes('traffic.inp');
    const page = await openLink(linkOf(bytes, 'old.inp', { flags: 1 }));
    assert.equal(await sourceOf(page), latin1(bytes).replace(/\r\n/g, '\n'));
    assert.equal(await outputOf(page), latin1(runNative(bytes, 'old.inp', true).output));
    assert.equal(await note(page), 'Opened old.inp from a shared link of the older form, which carries no check: what it holds may have been altered.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link that holds more than 4 MB is refused; one of 4 MB opens, read off the page\'s thread (goal lines)', async () => {
    const LIMIT = 4 * 1024 * 1024;
    const unit = exampleBytes('traffic.inp');
    const sourceOfSize = (size) => Buffer.concat(Array.from({ length: Math.ceil(size / unit.length) }, () => unit)).subarray(0, size);
    const name = 'big.inp';
    const over = sourceOfSize(LIMIT - 1 - name.length);
    const page = await openPage();
    for (const [what, fragment] of [
      ['form 2, a byte over', fragmentOf(checkedLink(heldOf(over, name)))],
      ['form 2, telling a byte less than it holds', fragmentOf(checkedLink(heldOf(over, name), { length: LIMIT }))],
      ['form 1, over', fragmentOf(linkOf(over, name))],
    ]) {
      const found = await follow(page, fragment);
      assert.match(found.note, /^This link holds no source the page can open: (it says that it holds 4,194,305 bytes, more than 4 MB, the most a link may hold|it would hold more than 4 MB, the most a link may hold|.*its length does not match what it holds\))\. Nothing was loaded\.$/, what);
      assert.deepEqual(found.files, ['blink.inp'], what);
    }
    // Opened up to the limit, each with the longest task on the page's thread from the link's arrival until its
    // note, and until translated.
    for (const size of [256 * 1024, 1024 * 1024, LIMIT]) {
      const bytes = sourceOfSize(size - 2 - name.length);
      const figures = await page.evaluate(async (hash) => {
        const tasks = [];
        new PerformanceObserver((list) => tasks.push(...list.getEntries())).observe({ type: 'longtask' });
        const shown = document.getElementById('link-note');
        shown.hidden = true;
        const start = performance.now();
        location.hash = hash;
        while (shown.hidden) await new Promise((settle) => setTimeout(settle, 5));
        const opened = performance.now();
        await window.varnoske.translated();
        await new Promise((settle) => setTimeout(settle, 100)); // the observer's last entries
        const done = performance.now() - 100;
        const longest = (until) => Math.max(0, ...tasks.filter((task) => task.startTime < until).map((task) => task.duration));
        return { opened: opened - start, done: done - start, whileOpening: longest(opened), untilTranslated: longest(done), note: shown.textContent };
      }, fragmentOf(checkedLink(heldOf(bytes, name))));
      assert.equal(figures.note, 'Opened big.inp from a shared link.');
      assert.equal(await sourceOf(page), latin1(bytes).replace(/\r\n/g, '\n'));
      const label = size / 1048576 >= 1 ? size / 1048576 + ' MB' : size / 1024 + ' KB';
      console.log(`goal: a link of ${label} shown in ${figures.opened.toFixed(0)} ms, its longest task on the page's thread ${figures.whileOpening.toFixed(0)} ms (under 200 ms); `
        + `translated ${figures.done.toFixed(0)} ms after it came, the longest task until then ${figures.untilTranslated.toFixed(0)} ms`);
    }
    await page.close();
  });

  test('a name, from a link or a file, is shown isolated from the words around it, its unseen characters as their numbers', async () => {
    const rows = [
      // name, as the list and the note show it
      ['evil\u202etxt.inp', 'evilU+202Etxt.inp'],
      ['a\u202db\u202ac\u202c.inp', 'aU+202DbU+202AcU+202C.inp'],
      ['\u2067isolate\u2069\u2066.inp', 'U+2067isolateU+2069U+2066.inp'],
      ['\u200fmarks\u200e\u061c.inp', 'U+200FmarksU+200EU+061C.inp'],
      ['bell\u0007tab\tdel\u007f.inp', 'bellU+0007tabU+0009delU+007F.inp'],
      ['esc\u001b[2J\u0085nel.inp', 'escU+001B[2JU+0085nel.inp'],
      ['line\u2028para\u2029bom\ufeff.inp', 'lineU+2028paraU+2029bomU+FEFF.inp'],
      ['\u05e9\u05dc\u05d5\u05dd.inp', '\u05e9\u05dc\u05d5\u05dd.inp'],
      ['motor\u2013v2 \u6d4b\u8bd5.asm', 'motor\u2013v2 \u6d4b\u8bd5.asm'],
      ['family \u{1f468}\u200d\u{1f469}\u200d\u{1f467}.inp', 'family \u{1f468}\u200d\u{1f469}\u200d\u{1f467}.inp'],
    ];
    const UNSEEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/u;
    // The names shown in an element: the text of each <bdi>, and whether all are isolated; the element's whole text.
    const shownIn = (page, selector) => page.$eval(selector, (element) => {
      const names = Array.from(element.querySelectorAll('bdi.name'));
      return { names: names.map((name) => name.textContent), isolated: names.every((name) => getComputedStyle(name).unicodeBidi === 'isolate'), text: element.textContent };
    });
    const page = await openPage();
    for (const [name, shown] of rows) {
      await follow(page, fragmentOf(checkedLink(heldOf(Buffer.from('\tNOP\r\n'), name))));
      await page.evaluate(() => window.varnoske.translated());
      for (const selector of ['#files li:last-of-type .file-name', '#link-note']) {
        const found = await shownIn(page, selector);
        assert.deepEqual([found.names, found.isolated], [[shown], true], name + ' in ' + selector);
      }
      assert.match(await text(page, '#link-note'), /^Opened .* from a shared link\.$/, name);
      // The program's names, in the names line and the Save button: isolated, nothing unseen.
      for (const selector of ['#names', '#save']) {
        const found = await shownIn(page, selector);
        assert.ok(found.names.length > 0 && found.isolated, name + ' in ' + selector);
        const without = found.names.map((text) => text.replace(/\u200d/g, ''));
        assert.ok(!without.some((text) => UNSEEN.test(text)), name + ' in ' + selector + ': ' + JSON.stringify(found.text));
      }
    }
    // The words after a reversing name read as written: "from" left of "link" in the note.
    await follow(page, fragmentOf(checkedLink(heldOf(Buffer.from('\tNOP\r\n'), 'evil\u202etxt.inp'))));
    const order = await page.$eval('#link-note', (element) => {
      const after = element.lastChild;
      const at = (offset) => {
        const range = document.createRange();
        range.setStart(after, offset);
        range.setEnd(after, offset + 1);
        return range.getBoundingClientRect().left;
      };
      return { text: after.textContent, from: at(after.textContent.indexOf('from')), link: at(after.textContent.indexOf('link')) };
    });
    assert.equal(order.text, ' from a shared link.');
    assert.ok(order.from < order.link, JSON.stringify(order));
    // The status line names the source kept from before the same way.
    await page.evaluate(() => window.varnoske.kept());
    const again = await openPage({ kept: true });
    const status = await shownIn(again, '#status');
    assert.deepEqual([status.names, status.isolated], [['evilU+202Etxt.inp'], true]);
    assert.match(status.text, /^The source evilU\+202Etxt\.inp is back as it was left/);
    assert.deepEqual([page.errors, again.errors], [[], []]);
    await again.close();
    await page.close();
  });
});

describe('the page', () => {
  test('screenshot with examples/blink.inp', async () => {
    const page = await openPage();
    await page.click('#faults-title'); // no focus ring in the picture
    // The pointer on the DATA line (15): it and its three output lines lit.
    const box = await page.locator('#source .cm-lineNumbers .cm-gutterElement:not([style*="hidden"])', { hasText: /^15$/ }).boundingBox();
    await page.mouse.move(box.x + 120, box.y + box.height / 2);
    assert.equal(await page.$eval('#output', (output) => output.dataset.highlight), '16-18');
    await page.screenshot({ path: screenshotPath, fullPage: true });
    assert.ok(fs.statSync(screenshotPath).size > 10000);
    await page.close();
  });
  test('asks no other place for anything', () => {
    assert.deepEqual(otherRequests, []);
    // No address in the page but the SVG namespace name the editors' drawn
    // images carry, which names a namespace and is never fetched.
    const page = fs.readFileSync(pagePath, 'latin1').replace(/xmlns=(["'])http:\/\/www\.w3\.org\/2000\/svg\1/g, '');
    assert.doesNotMatch(page, /\b(?:https?|wss?|ftp):\/\//i);
  });
});
