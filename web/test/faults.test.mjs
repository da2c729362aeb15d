// Faults and warnings, and each source line paired with its output lines.
import { screenshotPath, TOKEN_KINDS, nativeFaults, context, openPage, text, outputOf, sourceOf, consoleOf, focusPane,
  focusedPane, caret, chooseExample, openBytes, typeSource, faultRows, faultCount, selectedSource, rgbOf,
  relativeLuminance, contrastOf, cssColours, describe, test, assert, execFileSync, fs, os, path, generator, latin1,
  exampleBytes, runNative } from './harness.mjs';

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
