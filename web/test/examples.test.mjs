// The examples and any bytes or file: the program's output, console and saved file, byte for byte.
import { screenshotPath, otherRequests, openPage, afterRun, text, outputOf, sourceOf, consoleOf, focusPane, caret,
  chooseExample, openBytes, typeSource, savedFile, faultRows, lastLineNumber, oddFiles, openAnswering, describe, test,
  assert, fs, path, root, pagePath, latin1, exampleBytes, runNative } from './harness.mjs';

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
