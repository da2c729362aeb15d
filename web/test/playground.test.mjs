// The playground page in a real browser: Debian's Chromium, headless, driven
// by playwright-core, with the page opened from disk. Everything it shows or
// saves is compared byte for byte with what the native program, built from
// the same sources, gives for the same source run as
// `varnoske NAME.EXT NAME.OUT` in a temporary folder.
//
// Settings, from the environment (paths from the top of the repository):
//   VARNOSKE_PAGE        the page                   build-web/varnoske.html
//   VARNOSKE_NATIVE      the native program         build-web-native/varnoske
//   VARNOSKE_GEN_SOURCE  the bench's generator      build-web-native/bench/varnoske_gen_source
//   VARNOSKE_SCREENSHOT  where the screenshot goes  build-web/playground.png
//   CHROMIUM             the browser                /usr/bin/chromium
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const fromRoot = (variable, fallback) => path.resolve(root, process.env[variable] || fallback);
const pagePath = fromRoot('VARNOSKE_PAGE', 'build-web/varnoske.html');
const nativeProgram = fromRoot('VARNOSKE_NATIVE', 'build-web-native/varnoske');
const generator = fromRoot('VARNOSKE_GEN_SOURCE', 'build-web-native/bench/varnoske_gen_source');
const screenshotPath = fromRoot('VARNOSKE_SCREENSHOT', 'build-web/playground.png');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');
const exampleBytes = (name) => fs.readFileSync(path.join(root, 'examples', name));

// The native program over the given bytes, saved as fileName in a fresh folder
// and run as `varnoske fileName NAME.out [/D]`: its console, its standard
// error and its output file.
function runNative(bytes, fileName, echo = false) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-web-'));
  try {
    fs.writeFileSync(path.join(dir, fileName), bytes);
    const stem = fileName.includes('.') ? fileName.slice(0, fileName.lastIndexOf('.')) : fileName;
    const args = [fileName, stem + '.out'].concat(echo ? ['/D'] : []);
    const run = spawnSync(nativeProgram, args, { cwd: dir, input: Buffer.alloc(0) });
    assert.equal(run.status, 0, latin1(run.stderr));
    return {
      console: latin1(run.stdout),
      diagnostics: latin1(run.stderr),
      output: fs.readFileSync(path.join(dir, stem.toUpperCase() + '.OUT')),
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The program's own words for each faulty line: "NAME:LINE: error: MEANING
// (error CODE)" on standard error.
function nativeFaults(diagnostics) {
  return Array.from(diagnostics.matchAll(/^[^\n]*?:(\d+): error: (.*) \(error (\d+)\)\r?$/gm),
    ([, line, meaning, code]) => ({ line: Number(line), code: Number(code), meaning }));
}

let context;
let profileDir;
const otherRequests = []; // anything the page asked for that is not the page itself

before(async () => {
  assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: run make web`);
  assert.ok(fs.existsSync(nativeProgram), `${nativeProgram} is missing`);
  profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-chromium-'));
  context = await chromium.launchPersistentContext(profileDir, {
    executablePath: chromiumPath,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 900 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url === pathToFileURL(pagePath).href || url.startsWith('data:') || url.startsWith('blob:')) {
      return route.continue();
    }
    otherRequests.push(url);
    return route.abort();
  });
});

after(async () => {
  await context?.close();
  if (profileDir) fs.rmSync(profileDir, { recursive: true, force: true });
});

async function openPage() {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('#output[data-run]');
  return page;
}

const runCount = (page) => page.$eval('#output', (output) => Number(output.dataset.run || 0));

// Does what `act` does and waits until the page has translated again.
async function afterRun(page, act) {
  const before = await runCount(page);
  await act();
  await page.waitForFunction((n) => Number(document.getElementById('output').dataset.run) > n, before);
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

// Loads an example through the list; a page starts with blink.inp chosen.
async function chooseExample(page, name) {
  if ((await page.$eval('#example', (select) => select.value)) === name) await page.selectOption('#example', '');
  await afterRun(page, () => page.selectOption('#example', name));
}

async function openBytes(page, bytes, name) {
  await afterRun(page, () => page.setInputFiles('#open', { name, mimeType: 'text/plain', buffer: Buffer.from(bytes) }));
}

async function typeSource(page, sourceText) {
  await afterRun(page, () => page.fill('#source', sourceText));
}

async function savedFile(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const file = await download.path();
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
}

async function faultRows(page) {
  return page.$$eval('#faults li', (items) => items.map((item) => item.textContent));
}

const selectedSource = (page) => page.$eval('#source', (source) => ({
  focused: document.activeElement === source,
  text: source.value.slice(source.selectionStart, source.selectionEnd),
}));

describe('the examples', () => {
  for (const name of ['blink.inp', 'traffic.inp']) {
    test(`${name}: output pane, console pane and saved file are the program's`, async () => {
      const page = await openPage();
      await chooseExample(page, name);
      const stem = name.replace('.inp', '');
      const expected = fs.readFileSync(path.join(root, 'examples', stem + '.expected'));
      const native = runNative(exampleBytes(name), name);
      assert.deepEqual(native.output, expected, 'the native program still gives the expected file');
      assert.equal(await text(page, '#output'), latin1(expected));
      assert.equal(await text(page, '#console'), native.console);
      // Each pane numbers its lines; the source has one more, after its last line end.
      const numbers = (count) => Array.from({ length: count }, (_, i) => i + 1).join('\n');
      const lineEnds = (bytes) => latin1(bytes).match(/\r\n?/g).length;
      assert.equal(await text(page, '#source-lines'), numbers(lineEnds(exampleBytes(name)) + 1));
      assert.equal(await text(page, '#output-lines'), numbers(lineEnds(expected)));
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
    const quiet = { output: await text(page, '#output'), console: await text(page, '#console'), faults: await faultRows(page) };
    await afterRun(page, () => page.check('#echo'));
    const echoed = { output: await text(page, '#output'), console: await text(page, '#console'), faults: await faultRows(page) };
    assert.equal(echoed.output, quiet.output);
    assert.deepEqual(echoed.faults, quiet.faults);
    assert.notEqual(echoed.console, quiet.console);
    assert.equal(echoed.console, runNative(exampleBytes('traffic.inp'), 'traffic.inp', true).console);
    await afterRun(page, () => page.uncheck('#echo'));
    assert.equal(await text(page, '#console'), quiet.console);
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
    assert.equal(await text(page, '#output'), latin1(native.output));
    assert.equal(await text(page, '#console'), native.console);
    // The text area shows each byte as one character (its line ends become LF).
    const shown = await page.$eval('#source', (s) => s.value);
    assert.equal(shown, latin1(source).replace(/\r\n?/g, '\n'));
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
    assert.equal(await text(page, '#console'), native.console);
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
    assert.equal(await text(page, '#output'), latin1(native.output));
    assert.match(await text(page, '#output'), /^ MOVE B,A\r\n {8}\^ 42\r\n/m);
    assert.equal(await text(page, '#console'), native.console);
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
    assert.equal(await text(page, '#output'), latin1(native.output));
    const warnings = Array.from(native.diagnostics.matchAll(/^OUTPUT\.INP:(\d+): warning: (.*?)\r?$/gm),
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
    const marks = await page.$$eval('#source-marks .mark', (all) => all.map((m) => m.className + ' ' + m.title));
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
  // pointer goes.
  const lineSpot = (page, pane, line) => page.evaluate(([id, n]) => {
    const element = document.getElementById(id);
    const style = getComputedStyle(element);
    const box = element.getBoundingClientRect();
    const scrolled = id === 'source' ? element.scrollTop : 0; // the output's box moves with its scroller
    return { x: box.left + 60, y: box.top + element.clientTop + parseFloat(style.paddingTop) +
      (n - 0.5) * parseFloat(style.lineHeight) - scrolled };
  }, [pane, line]);
  const pointAt = async (page, pane, line) => {
    const { x, y } = await lineSpot(page, pane, line);
    await page.mouse.move(x, y);
  };

  // Whether lines first..last of a pane stand wholly in its scrolled view.
  const inView = (page, pane, first, last) => page.evaluate(([id, from, to]) => {
    const element = document.getElementById(id);
    const scroller = id === 'source' ? element : document.getElementById('output-scroller');
    const height = parseFloat(getComputedStyle(element).lineHeight);
    const top = parseFloat(getComputedStyle(element).paddingTop) + (from - 1) * height;
    return top >= scroller.scrollTop && top + (to - from + 1) * height <= scroller.scrollTop + scroller.clientHeight;
  }, [pane, first, last]);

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
    const sourceText = await page.$eval('#source', (s) => s.value);
    const dataLine = sourceText.split('\n').findIndex((line) => /\tDATA\t/.test(line)) + 1;
    const [first, count] = (await lineMap(page))[dataLine - 1];
    assert.equal(count, 3);
    const outputText = (await text(page, '#output')).split('\r\n');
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
    await page.$eval('#source', (source) => {
      source.focus();
      const at = source.value.split('\n').slice(0, 6).join('\n').length + 1;
      source.setSelectionRange(at, at);
    });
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
    await page.focus('#source');
    await page.keyboard.press('Control+End');
    assert.deepEqual(await highlights(page), [`${last + 1}-${last + 1}`, ''], 'after the last line end: no output');
    await page.keyboard.press('ArrowUp');
    const [first, count] = map[last - 1];
    assert.deepEqual(await highlights(page), [`${last}-${last}`, `${first}-${first + count - 1}`]);
    assert.ok(await inView(page, 'output', first, first + count - 1), 'the output scrolled to the last lines');
    // In the output: Home, then a line down, lights output line 2 and source
    // line 1, which the source scrolls back to.
    await page.focus('#output');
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
    assert.deepEqual(await selectedSource(page), { focused: true, text: (await page.$eval('#source', (s) => s.value)).split('\n')[last - 1] });
    await page.close();
  });

  // Pasted with LF line ends: faults on lines 2, 3, 5 and 6.
  const pasted = '; faults\n LD A B\n\tEND\tX\'\n\tNOP\n\tRETI\t1\n\tDSEG\t\'\n';

  test('a click on a marker line selects its faulty source line; the gutters mark the faulty lines', async () => {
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
      assert.deepEqual(await selectedSource(page), { focused: true, text: pasted.split('\n')[fault.line - 1] });
      assert.deepEqual(await highlights(page), [`${fault.line}-${fault.line}`, `${marker}-${marker}`]);
    }
    // Both gutters: a mark over each faulty line's numbers, its meaning as title.
    const marks = (id) => page.$$eval(`#${id} .mark`, (all) => all.map((mark) => ({
      title: mark.title, top: parseFloat(mark.style.top), height: parseFloat(mark.style.height) })));
    const titles = faults.map((fault) => `Line ${fault.line}: error ${fault.code} \u2014 ${fault.meaning}`);
    const [sourceMarks, outputMarks] = [await marks('source-marks'), await marks('output-marks')];
    assert.deepEqual(sourceMarks.map((mark) => mark.title), titles);
    assert.deepEqual(outputMarks.map((mark) => mark.title), titles);
    const height = sourceMarks[0].height;
    assert.deepEqual(sourceMarks.map((mark) => (mark.top - 4) / height + 1), faults.map((fault) => fault.line));
    assert.deepEqual(outputMarks.map((mark) => [(mark.top - 4) / height + 1, mark.height / height]),
      faults.map((fault) => map[fault.line - 1]));
    await page.close();
  });

  test('F8 and Shift+F8 walk the faults, round at the ends, in the source and in the output', async () => {
    const page = await openPage();
    await typeSource(page, pasted);
    const map = await lineMap(page);
    await page.$eval('#source', (source) => { source.focus(); source.setSelectionRange(0, 0); });
    const caret = () => page.$eval('#source', (source) => [source.selectionStart, source.selectionEnd,
      source.value.slice(0, source.selectionStart).split('\n').length]);
    const lineStart = (line) => pasted.split('\n').slice(0, line - 1).join('\n').length + 1;
    for (const line of [2, 3, 5, 6, 2]) {
      await page.keyboard.press('F8');
      assert.deepEqual(await caret(page), [lineStart(line), lineStart(line), line]);
      assert.equal((await highlights(page))[0], `${line}-${line}`);
    }
    for (const line of [6, 5]) {
      await page.keyboard.press('Shift+F8');
      assert.deepEqual(await caret(page), [lineStart(line), lineStart(line), line]);
    }
    await page.focus('#output');
    await page.keyboard.press('Home');
    for (const line of [2, 3]) {
      await page.keyboard.press('F8');
      const first = map[line - 1][0];
      assert.deepEqual(await highlights(page), [`${line}-${line}`, `${first}-${first}`]);
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'output');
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
    await page.focus('#output');
    await page.keyboard.press('Control+A');
    const selected = await page.evaluate(() => {
      const selection = window.getSelection();
      const output = document.getElementById('output');
      return { text: selection.toString(), inside: output.contains(selection.anchorNode) && output.contains(selection.focusNode) };
    });
    assert.deepEqual(selected, { text: expected.replace(/\r\n$/, ''), inside: true }); // as the browser shows a selection
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
    await context.clearPermissions();
    await page.close();
  });

  test('light and dark: the page follows the system; text stays readable on every tint and mark', async () => {
    const page = await openPage();
    const luminance = (hex) => {
      const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255)
        .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    const grounds = {};
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      const colours = await page.evaluate(() => {
        const style = getComputedStyle(document.documentElement);
        const names = ['ink', 'panel', 'bg', 'code-bg', 'tint-0', 'tint-1', 'tint-2', 'tint-3', 'lit', 'fault',
          'fault-band', 'warning', 'warning-band', 'gutter-ink', 'gutter-bg', 'muted', 'accent', 'on-accent'];
        return Object.fromEntries(names.map((name) => [name, style.getPropertyValue('--' + name).trim()]));
      });
      grounds[scheme] = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const pairs = [['ink', 'code-bg'], ['ink', 'tint-0'], ['ink', 'tint-1'], ['ink', 'tint-2'], ['ink', 'tint-3'],
        ['ink', 'lit'], ['ink', 'panel'], ['muted', 'panel'], ['fault', 'panel'], ['warning', 'panel'],
        ['gutter-ink', 'gutter-bg'], ['gutter-ink', 'fault-band'], ['gutter-ink', 'warning-band'], ['on-accent', 'accent']];
      for (const [ink, ground] of pairs) {
        assert.ok(contrast(colours[ink], colours[ground]) >= 4.5,
          `${scheme}: --${ink} on --${ground}: ${contrast(colours[ink], colours[ground]).toFixed(2)}`);
      }
      // Neighbouring tints differ, and the lit line stands out from them.
      for (let i = 0; i < 4; ++i) {
        assert.notEqual(colours[`tint-${i}`], colours[`tint-${(i + 1) % 4}`]);
        assert.ok(contrast(colours.lit, colours[`tint-${i}`]) > 1.3, `${scheme}: the lit line on tint ${i}`);
      }
      assert.equal(luminance(colours.bg) < 0.1, scheme === 'dark');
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
    assert.equal(await text(page, '#console'), native.console);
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
    assert.equal(await text(page, '#console'), native.console);
    assert.equal(await text(page, '#output'), latin1(native.output));
    assert.equal(await page.isVisible('#drop-cover'), false);
    await page.close();
  });

  test('pasting over the whole source names it OUTPUT again', async () => {
    const page = await openPage(); // starts with blink.inp
    await page.focus('#source');
    await page.keyboard.press('Control+A');
    await afterRun(page, () => page.keyboard.insertText('\tLD\tA,#1\n'));
    assert.equal(await page.$eval('#source', (s) => s.value), '\tLD\tA,#1\n');
    assert.match(await text(page, '#console'), /Input filename: {2}OUTPUT\.INP\nOutput filename: OUTPUT\.OUT\n/);
    assert.equal(await text(page, '#save'), 'Save OUTPUT.OUT');
    await page.close();
  });
});

describe('keyboard and small screens', () => {
  test('Tab types a TAB in the source; after Esc it moves on', async () => {
    const page = await openPage();
    await typeSource(page, '');
    await page.focus('#source');
    await page.keyboard.type('X:');
    await page.keyboard.press('Tab');
    await page.keyboard.type('LD');
    await page.keyboard.press('Tab');
    await page.keyboard.type('A,@HL');
    assert.equal(await page.$eval('#source', (s) => s.value), 'X:\tLD\tA,@HL');
    await page.waitForFunction(() => /^X:\tMOVE\t\{HL\},A\r\n/m.test(document.getElementById('output').textContent));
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

  test("at a phone's width the panes stand one under the other", async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 390, height: 844 });
    const box = async (selector) => page.locator(selector).boundingBox();
    const [source, output, consolePane] = [await box('#source'), await box('#output-scroller'), await box('#console')];
    assert.ok(output.y >= source.y + source.height, 'output below the source');
    assert.ok(consolePane.y >= output.y + output.height, 'console below the output');
    assert.ok(source.x + source.width <= 390 && output.x + output.width <= 390, 'within the width');
    await page.close();
  });
});

describe('a large source', () => {
  test('10,000 generated lines: the program\'s output and faults, and the time a change takes', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
    const file = path.join(dir, 'gen.inp');
    const report = execFileSync(generator, ['--faults-every', '97', '10000', file]).toString();
    const faults = Number(/faults (\d+)/.exec(report)[1]);
    const bytes = fs.readFileSync(file);
    fs.rmSync(dir, { recursive: true, force: true });

    const page = await openPage();
    await openBytes(page, bytes, 'gen.inp');
    const native = runNative(bytes, 'gen.inp');
    assert.equal(await text(page, '#output'), latin1(native.output));
    assert.equal(await text(page, '#console'), native.console);
    assert.equal((await faultRows(page)).length, faults);

    // A change at the end of the source; once the browser has shown the
    // edit itself, what the page does on it: take the text, translate, show
    // the panes (the page's own figure), and the time until that is painted.
    const figures = await page.evaluate(async (rounds) => {
      const source = document.getElementById('source');
      const output = document.getElementById('output');
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const translating = [];
      const pairing = [];
      const painted = [];
      for (let i = 0; i < rounds; ++i) {
        source.value += '\n; change ' + i;
        await nextFrame();
        const start = performance.now();
        source.dispatchEvent(new Event('input'));
        source.dispatchEvent(new Event('change')); // translates at once, not after the pause
        await nextFrame();
        painted.push(performance.now() - start);
        translating.push(Number(output.dataset.ms));
        pairing.push(Number(output.dataset.msLines));
      }
      // The pointer going down each pane a line at a time: the page's work
      // for a move, and the time until the next frame is painted.
      const handling = [];
      const framed = [];
      for (const [pane, area] of [['source', 'source-code'], ['output', 'output-scroller']]) {
        const box = document.getElementById(pane).getBoundingClientRect();
        for (let line = 1; line <= 20; ++line) {
          const start = performance.now();
          document.getElementById(area).dispatchEvent(new MouseEvent('mousemove', {
            bubbles: true, clientX: box.left + 60, clientY: box.top + 4 + (line - 0.5) * 18 }));
          handling.push(performance.now() - start);
          await nextFrame();
          framed.push(performance.now() - start);
        }
      }
      const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
      return { translating: median(translating), pairing: median(pairing), painted: median(painted),
        handling: median(handling), framed: median(framed), lit: output.dataset.highlight, lines: source.value.split('\n').length };
    }, 9);
    console.log(`timing: 10,000-line source (${bytes.length} bytes, ${faults} faults): translating after a change ` +
      `${figures.translating.toFixed(1)} ms (line map, tints and marks ${figures.pairing.toFixed(1)} ms of it), ` +
      `until painted ${figures.painted.toFixed(1)} ms (medians of 9); pointer moved a line: ` +
      `${figures.handling.toFixed(2)} ms handling, ${figures.framed.toFixed(1)} ms until the next frame (medians of 40)`);
    assert.ok(figures.lines > 10000);
    assert.notEqual(figures.lit, '', 'the pointer lit output lines');
    await page.close();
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
    assert.equal(await text(page, '#console'), native.console);
    const rows = await faultRows(page);
    assert.equal(rows.length, 1);
    assert.match(rows[0], /^Line 50001: error 42 /);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the page', () => {
  test('screenshot with examples/blink.inp', async () => {
    const page = await openPage();
    await page.click('#faults-title'); // no focus ring in the picture
    // The pointer on the DATA line: it and its three output lines lit.
    const box = await page.locator('#source').boundingBox();
    await page.mouse.move(box.x + 120, box.y + 4 + 14.5 * 18);
    assert.equal(await page.$eval('#output', (output) => output.dataset.highlight), '16-18');
    await page.screenshot({ path: screenshotPath, fullPage: true });
    assert.ok(fs.statSync(screenshotPath).size > 10000);
    await page.close();
  });
  test('asks no other place for anything', () => {
    assert.deepEqual(otherRequests, []);
    const page = fs.readFileSync(pagePath, 'latin1');
    assert.doesNotMatch(page, /\b(?:https?|wss?|ftp):\/\//i);
  });

});
