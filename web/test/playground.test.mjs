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
import { execFileSync } from 'node:child_process';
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
// and run as `varnoske fileName NAME.out [/D]`: its console and output file.
function runNative(bytes, fileName, echo = false) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-web-'));
  try {
    fs.writeFileSync(path.join(dir, fileName), bytes);
    const stem = fileName.includes('.') ? fileName.slice(0, fileName.lastIndexOf('.')) : fileName;
    const args = [fileName, stem + '.out'].concat(echo ? ['/D'] : []);
    const stdout = execFileSync(nativeProgram, args, { cwd: dir, input: Buffer.alloc(0) });
    return { console: latin1(stdout), output: fs.readFileSync(path.join(dir, stem.toUpperCase() + '.OUT')) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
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
    const rows = await faultRows(page);
    assert.equal(rows.length, faulty.length);
    for (const [i, fault] of faulty.entries()) {
      assert.match(rows[i], new RegExp(`^Line ${fault.line}: error ${fault.code} \u2014 \\w`));
      await page.click(`#faults li:nth-child(${i + 1}) button`);
      assert.deepEqual(await selectedSource(page), { focused: true, text: fault.text });
    }
    assert.match(rows[0], /comma between the two operands/);
    assert.equal(await page.isVisible('#no-faults'), false);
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
    assert.equal(await page.evaluate(() => document.activeElement.id), 'output');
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
      }
      const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
      return { translating: median(translating), painted: median(painted), lines: source.value.split('\n').length };
    }, 9);
    console.log(`timing: 10,000-line source (${bytes.length} bytes, ${faults} faults): translating after a change ` +
      `${figures.translating.toFixed(1)} ms, until painted ${figures.painted.toFixed(1)} ms (medians of 9)`);
    assert.ok(figures.lines > 10000);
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
