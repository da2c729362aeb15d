// Files and their names, and a project of several files.
import { context, openPage, afterRun, text, outputOf, sourceOf, consoleOf, focusPane, chooseExample, openBytes,
  typeSource, savedFile, faultCount, describe, test, assert, fs, path, root, latin1, exampleBytes, runNative, unzip } from './harness.mjs';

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
