// The playground page in the two engines besides Chromium: Debian's Firefox
// ESR, driven by puppeteer-core over WebDriver BiDi, and WebKitGTK, its
// MiniBrowser driven by selenium-webdriver through WebKitWebDriver under a
// virtual display (Xvfb) of its own. The page is opened from disk, and what it
// shows or saves is compared byte for byte with what the native program gives
// for the same source, run as `varnoske NAME.EXT NAME.OUT` in a temporary
// folder. The whole suite runs in Chromium (the other *.test.mjs files); here each
// engine gets what differs most between engines: files in and out, the
// session kept in the browser, links, keys.
//
// Settings, from the environment (paths from the top of the repository):
//   VARNOSKE_ENGINE      the engines, in turn       firefox,webkit
//   VARNOSKE_PAGE        the page                   build-web/varnoske.html
//   VARNOSKE_NATIVE      the native program         build-web-native/varnoske
//   VARNOSKE_GEN_SOURCE  the bench's generator      build-web-native/bench/varnoske_gen_source
//   FIREFOX              Firefox                    /usr/bin/firefox-esr
//   WEBKIT_DRIVER        WebKit's WebDriver         /usr/bin/WebKitWebDriver
//   MINIBROWSER          WebKit's browser           /usr/lib/ARCH/webkit2gtk-4.1/MiniBrowser
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { Builder, By, Key } from 'selenium-webdriver';
import { root, fromRoot, pagePath, nativeProgram, generator, latin1, exampleBytes, runNative, putBareTextArea, unzip } from './native.mjs';

const firefoxPath = process.env.FIREFOX || '/usr/bin/firefox-esr';
const webkitDriverPath = process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
// MiniBrowser sits in the folder of the machine's architecture.
const miniBrowserPath = process.env.MINIBROWSER || fs.readdirSync('/usr/lib')
  .map((folder) => path.join('/usr/lib', folder, 'webkit2gtk-4.1', 'MiniBrowser')).find((file) => fs.existsSync(file));
const engines = (process.env.VARNOSKE_ENGINE || 'firefox,webkit').split(',').map((name) => name.trim()).filter(Boolean);

// A stuck engine fails its test rather than hangs the run.
const TEST_TIMEOUT = 240_000;
const WAIT_TIMEOUT = 60_000;
const VIEWPORT = { width: 1280, height: 900 };

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

// The lines the program finds a fault in, from its standard error.
const nativeFaultLines = (diagnostics) =>
  Array.from(diagnostics.matchAll(/^[^\n]*?:(\d+): error: /gm), ([, line]) => Number(line));

// Polls a function in the page until it answers something true; that answer.
// Passed as source, so that it runs the same in both drivers.
function pollInPage(source, argument, timeout) {
  const check = (0, eval)('(' + source + ')');
  const end = performance.now() + timeout;
  return new Promise((resolve, reject) => {
    const poll = async () => {
      try {
        const answer = await check(argument);
        if (answer) resolve(answer);
        else if (performance.now() > end) reject(new Error('timed out waiting for ' + source));
        else setTimeout(poll, 20);
      } catch (error) {
        reject(error);
      }
    };
    poll();
  });
}

// Waits until a file appears in one of the folders and stops growing; its
// name and bytes. A browser writes a download under a name of its own first.
async function awaitDownload(folders, timeout = WAIT_TIMEOUT) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    const found = folders.flatMap((folder) => (fs.existsSync(folder) ? fs.readdirSync(folder, { withFileTypes: true }) : [])
      .filter((entry) => entry.isFile() && !/\.(part|download|wkdownload)$/.test(entry.name) && !entry.name.startsWith('.'))
      .map((entry) => path.join(folder, entry.name)));
    if (found.length === 1) {
      const size = fs.statSync(found[0]).size;
      if (last && last.file === found[0] && last.size === size && size > 0) {
        return { name: path.basename(found[0]), bytes: fs.readFileSync(found[0]) };
      }
      last = { file: found[0], size };
    }
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
  throw new Error('no download arrived in ' + folders.join(', '));
}

const emptyFolder = (folder) => {
  if (!fs.existsSync(folder)) return;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    if (entry.isFile()) fs.rmSync(path.join(folder, entry.name), { force: true });
  }
};

// Files for a file input, each in a folder of its own so that it keeps its name.
let uploads = 0;
function filesOnDisk(scratch, files) {
  return files.map(({ name, bytes }) => {
    const dir = path.join(scratch, 'uploads', String(++uploads));
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, name), bytes);
    return path.join(dir, name);
  });
}

// ---------------------------------------------------------------------------
// One interface over both drivers. An engine opens pages; a page evaluates
// functions (which may return promises) in the page, presses keys and types,
// focuses and clicks, gives files to a file input, reads what it downloads,
// reloads, and tells the errors the page met.

// A page opened afresh clears what an earlier page kept, once, before the
// page's own scripts run; a reload then finds what the page kept.
const FRESH_KEY = 'varnoske-engines-fresh';

class FirefoxEngine {
  name = 'firefox';

  async start() {
    this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-firefox-'));
    this.downloads = path.join(this.scratch, 'downloads');
    fs.mkdirSync(this.downloads);
    this.browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: firefoxPath,
      headless: true,
      defaultViewport: VIEWPORT,
      protocolTimeout: WAIT_TIMEOUT * 2,
      extraPrefsFirefox: {
        'browser.download.dir': this.downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.start_downloads_in_tmp_dir': false,
        'dom.events.testing.asyncClipboard': true, // the tests read the clipboard without the paste prompt
      },
      env: { ...process.env, HOME: this.scratch },
    });
  }

  async stop() {
    await this.browser?.close().catch(() => this.browser.process()?.kill('SIGKILL'));
    if (this.scratch) fs.rmSync(this.scratch, { recursive: true, force: true });
  }

  async open(url, { kept = false } = {}) {
    const page = await this.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push('page error: ' + error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push('console: ' + message.text());
    });
    page.on('dialog', (dialog) => dialog.accept().catch(() => {}));
    if (!kept) {
      await page.evaluateOnNewDocument((key) => {
        if (location.protocol !== 'file:' || sessionStorage.getItem(key)) return;
        sessionStorage.setItem(key, '1');
        localStorage.clear();
        indexedDB.deleteDatabase('varnoske');
      }, FRESH_KEY);
    }
    await page.goto(url);
    return new FirefoxPage(this, page, errors);
  }

  pageUrl() {
    return pathToFileURL(pagePath).href;
  }
}

class FirefoxPage {
  constructor(engine, page, errors) {
    this.engine = engine;
    this.page = page;
    this.pageErrors = errors;
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  waitFor(fn, argument = null, timeout = WAIT_TIMEOUT) {
    return this.page.evaluate(pollInPage, fn.toString(), argument, timeout);
  }

  // Keys as 'Control+Shift+F8': the modifiers held while the last is pressed.
  async press(keys) {
    const parts = keys.split('+');
    const key = parts.pop();
    for (const modifier of parts) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    for (const modifier of parts.reverse()) await this.page.keyboard.up(modifier);
  }

  type(text) {
    return this.page.keyboard.type(text);
  }

  focus(selector) {
    return this.page.focus(selector);
  }

  click(selector) {
    return this.page.click(selector);
  }

  async upload(selector, files) {
    const input = await this.page.$(selector);
    await input.uploadFile(...filesOnDisk(this.engine.scratch, files));
  }

  async download(act) {
    emptyFolder(this.engine.downloads);
    await act();
    return awaitDownload([this.engine.downloads]);
  }

  async reload() {
    await this.page.reload();
  }

  errors() {
    return this.pageErrors;
  }

  close() {
    return this.page.close();
  }
}

// A free TCP port on the loopback interface.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The processes started for WebKit, each the leader of its own group: ended
// with all they started (MiniBrowser and its web processes), whatever way
// the run ends.
const started = new Set();
function endGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}
function endAllStarted() {
  for (const child of started) endGroup(child, 'SIGKILL');
  started.clear();
}
process.on('exit', endAllStarted);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    endAllStarted();
    process.exit(128 + os.constants.signals[signal]);
  });
}

function startGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  started.add(child);
  child.on('exit', () => started.delete(child));
  return child;
}

async function stopGroup(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  endGroup(child, 'SIGTERM');
  const timer = setTimeout(() => endGroup(child, 'SIGKILL'), 3000);
  await exited;
  clearTimeout(timer);
  endGroup(child, 'SIGKILL'); // whatever of the group outlived its leader
  started.delete(child);
}

// A copy of the page whose first script records what the page meets
// (WebKitWebDriver delivers no console events) and clears what an earlier
// page kept when the address asks for a fresh start, once a number.
const RECORDER = `<script>
(() => {
  const errors = window.engineErrors = [];
  addEventListener('error', (event) => errors.push('error: ' + (event.message || 'a resource failed: ' + (event.target && (event.target.src || event.target.href)))), true);
  addEventListener('unhandledrejection', (event) => errors.push('unhandled rejection: ' + (event.reason && event.reason.message || event.reason)));
  addEventListener('securitypolicyviolation', (event) => errors.push('policy violation: ' + event.violatedDirective + ' ' + event.blockedURI));
  const consoleError = console.error;
  console.error = (...args) => { errors.push('console: ' + args.join(' ')); consoleError.apply(console, args); };
  const fresh = /[?&]fresh=(\\d+)/.exec(location.search);
  if (fresh && sessionStorage.getItem('${FRESH_KEY}') !== fresh[1]) {
    sessionStorage.setItem('${FRESH_KEY}', fresh[1]);
    localStorage.clear();
    indexedDB.deleteDatabase('varnoske');
  }
})();
</script>`;

class WebKitEngine {
  name = 'webkit';
  opened = 0;

  async start() {
    this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-webkit-'));
    this.home = path.join(this.scratch, 'home');
    fs.mkdirSync(this.home);
    // The page with the recorder as the first thing in its head.
    const page = fs.readFileSync(pagePath, 'utf8');
    const headAt = page.indexOf('<head>') + '<head>'.length;
    assert.ok(headAt > '<head>'.length - 1, 'the page has a head');
    this.copy = path.join(this.scratch, 'varnoske.html');
    fs.writeFileSync(this.copy, page.slice(0, headAt) + '\n' + RECORDER + page.slice(headAt));

    // A display of its own: Xvfb picks a free one and writes its number to fd 3.
    this.xvfb = startGroup('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    const display = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('Xvfb gave no display')), 20_000);
      this.xvfb.stdio[3].on('data', (data) => {
        text += data;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(':' + text.trim());
        }
      });
      this.xvfb.once('exit', (code) => reject(new Error('Xvfb ended: ' + code)));
    });
    const port = await freePort();
    this.webdriver = startGroup(webkitDriverPath, [`--port=${port}`],
      { stdio: 'ignore', env: { ...process.env, HOME: this.home, DISPLAY: display } });
    const server = `http://127.0.0.1:${port}`;
    const end = Date.now() + 20_000;
    for (;;) {
      const ready = await fetch(server + '/status').then((answer) => answer.ok, () => false);
      if (ready) break;
      if (Date.now() > end || this.webdriver.exitCode !== null) throw new Error('WebKitWebDriver did not start');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    this.driver = await new Builder().usingServer(server).withCapabilities({
      browserName: 'MiniBrowser',
      unhandledPromptBehavior: 'accept',
      'webkitgtk:browserOptions': { binary: miniBrowserPath, args: ['--automation'] },
    }).build();
    await this.driver.manage().setTimeouts({ script: WAIT_TIMEOUT * 2, pageLoad: WAIT_TIMEOUT, implicit: 0 });
    // MiniBrowser's toolbar takes 38 px of the window.
    await this.driver.manage().window().setRect({ x: 0, y: 0, width: VIEWPORT.width, height: VIEWPORT.height + 38 });
  }

  async stop() {
    try {
      await Promise.race([this.driver?.quit(), new Promise((resolve) => setTimeout(resolve, 10_000))]);
    } catch {
      // the processes are ended below either way
    }
    await stopGroup(this.webdriver);
    await stopGroup(this.xvfb);
    if (this.scratch) fs.rmSync(this.scratch, { recursive: true, force: true });
  }

  // One window: a page is opened in it, in place of the one before.
  async open(url, { kept = false } = {}) {
    const address = new URL(url);
    const wanted = new URL(pathToFileURL(this.copy).href);
    wanted.search = `?${kept ? 'kept' : 'fresh'}=${++this.opened}`;
    wanted.hash = address.hash;
    await this.navigate(() => this.driver.get(wanted.href));
    return new WebKitPage(this);
  }

  // Navigates, accepting the question the page may ask before it goes.
  async navigate(go) {
    try {
      await go();
    } catch (error) {
      if (error.name !== 'UnexpectedAlertOpenError') throw error;
    }
    await pollUntil(async () => (await this.driver.executeScript('return document.readyState').catch(() => '')) === 'complete');
  }

  pageUrl() {
    return pathToFileURL(this.copy).href;
  }
}

async function pollUntil(check, timeout = WAIT_TIMEOUT) {
  const end = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const SELENIUM_KEYS = {
  Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, Enter: Key.ENTER, Escape: Key.ESCAPE, Home: Key.HOME,
  End: Key.END, F2: Key.F2, F8: Key.F8, Tab: Key.TAB, Backspace: Key.BACK_SPACE,
};

class WebKitPage {
  constructor(engine) {
    this.engine = engine;
    this.driver = engine.driver;
    this.earlierErrors = [];
  }

  async evaluate(fn, ...args) {
    const answer = await this.driver.executeAsyncScript(`
      const args = Array.prototype.slice.call(arguments, 0, -1);
      const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, args)).then(
        (value) => done({ value: value === undefined ? null : value }),
        (error) => done({ error: String(error && error.stack || error) }));`, ...args);
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value;
  }

  waitFor(fn, argument = null, timeout = WAIT_TIMEOUT) {
    return this.evaluate(pollInPage, fn.toString(), argument, timeout);
  }

  press(keys) {
    const parts = keys.split('+').map((part) => SELENIUM_KEYS[part] || part.toLowerCase());
    const key = parts.pop();
    let actions = this.driver.actions();
    for (const modifier of parts) actions = actions.keyDown(modifier);
    actions = actions.keyDown(key).keyUp(key);
    for (const modifier of parts.reverse()) actions = actions.keyUp(modifier);
    return actions.perform();
  }

  type(text) {
    return this.driver.actions().sendKeys(text).perform();
  }

  focus(selector) {
    return this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  async click(selector) {
    await (await this.driver.findElement(By.css(selector))).click();
  }

  async upload(selector, files) {
    const input = await this.driver.findElement(By.css(selector));
    await input.sendKeys(filesOnDisk(this.engine.scratch, files).join('\n'));
  }

  // MiniBrowser saves a download in $HOME without asking.
  async download(act) {
    const folders = [this.engine.home, path.join(this.engine.home, 'Downloads')];
    folders.forEach(emptyFolder);
    await act();
    return awaitDownload(folders);
  }

  async reload() {
    this.earlierErrors.push(...await this.evaluate(() => window.engineErrors));
    await this.evaluate(() => { window.beforeReload = true; });
    await this.engine.navigate(() => this.driver.navigate().refresh());
    await pollUntil(async () => !(await this.evaluate(() => window.beforeReload === true).catch(() => true)));
  }

  async errors() {
    return this.earlierErrors.concat(await this.evaluate(() => window.engineErrors));
  }

  close() {
    return Promise.resolve();
  }
}

const makeEngine = (name) => {
  if (name === 'firefox') return new FirefoxEngine();
  if (name === 'webkit') return new WebKitEngine();
  throw new Error(`VARNOSKE_ENGINE: no engine '${name}' (firefox, webkit)`);
};

// ---------------------------------------------------------------------------
// What the page tests ask of a page, over the interface above.

const runCount = (page) => page.evaluate(() => Number(document.getElementById('output').dataset.run || 0));

// Does what `act` does and waits until the page has translated again.
async function afterRun(page, act) {
  const before = await runCount(page);
  await act();
  await page.waitFor((n) => Number(document.getElementById('output').dataset.run) > n, before);
}

const outputOf = (page) => page.evaluate(() => window.varnoske.output());
const sourceOf = (page) => page.evaluate(() => window.varnoske.source());
const consoleOf = (page) => page.evaluate(() => window.varnoske.console());
const caret = (page) => page.evaluate(() => window.varnoske.caret());
const selection = (page) => page.evaluate(() => window.varnoske.selection());
const text = (page, selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
const differences = (page) => page.evaluate(() => window.varnoske.differences());
const files = (page) => page.evaluate(() => window.varnoske.files());

// Puts text in the source as a paste would, one byte a character: translated as those bytes.
const setSource = (page, sourceText) => afterRun(page, () => page.evaluate((t) => window.varnoske.setSource(t), sourceText));

async function openFiles(page, list) {
  await afterRun(page, () => page.upload('#open', list));
  await page.waitFor(() => window.varnoske.files().every((file) => file.lines !== null));
}

// A source on every kind of line end and byte the program reads as it is.
const high = Buffer.from(Array.from({ length: 128 }, (_, i) => 0x80 + i));
const SOURCES = [
  ['CR LF', Buffer.from('; cr lf\r\n\tLD\tA,#1\r\nLOOP:\tLD\tA B\r\n\tEND\r\n', 'latin1')],
  ['LF', Buffer.from('; lf\n\tLD\tA,#1\nLOOP:\tLD\tA B\n\tEND\n', 'latin1')],
  ['CR', Buffer.from('; cr\r\tLD\tA,#1\rLOOP:\tLD\tA B\r\tEND\r', 'latin1')],
  ['no line end at the close', Buffer.from('\tLD\tA,#1\r\n\tNOP', 'latin1')],
  ['NUL', Buffer.from('; nul \x00 here\r\n\tDATA\t\'\x00\',1\r\n\tLD\tA,#1\x00\r\n', 'latin1')],
  ['Ctrl-Z', Buffer.from('\tNOP\r\n\tLD\tA,#1\x1a; after the end\r\n\tLD\tA B\r\n', 'latin1')],
  ['bytes 0x80-0xFF', Buffer.concat([
    Buffer.from('; high bytes: ', 'latin1'), high, Buffer.from('\r\n', 'latin1'),
    Buffer.from('L\xe4BEL:\tLD\tA,%P\xd6RT\t; \xe9t\xe9\r\n', 'latin1'),
    Buffer.from("\tDATA\t'\xc4\xd6\xdc',\xff\xfeH\r\n\tEND\t", 'latin1'), high.subarray(0, 40),
  ])],
  ['a 300-character line', Buffer.from(';' + 'x'.repeat(299) + '\r\n\tDATA\t' + '1,'.repeat(146) + '1\r\n', 'latin1')],
];

// A generated source of the given number of lines, a fault every 97th.
function generated(lines) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
  const file = path.join(dir, 'gen.inp');
  execFileSync(generator, ['--faults-every', '97', String(lines), file]);
  const bytes = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

// Each key's time from its press until the next frame is painted.
async function keyToFrame(page, presses, waitForRun) {
  await page.evaluate(() => {
    window.keyFrames = [];
    window.keyListener = () => {
      const start = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.keyFrames.push(performance.now() - start), 0));
    };
    document.addEventListener('keydown', window.keyListener, true);
  });
  for (let i = 0; i < presses; ++i) {
    if (waitForRun) await afterRun(page, () => page.press('x'));
    else await page.press('x');
    await page.waitFor((n) => window.keyFrames.length > n, i);
  }
  return page.evaluate(() => {
    document.removeEventListener('keydown', window.keyListener, true);
    return window.keyFrames;
  });
}

for (const engineName of engines) {
  describe(`in ${engineName}`, { timeout: TEST_TIMEOUT * 12 }, () => {
    const engine = makeEngine(engineName);
    const opts = { timeout: TEST_TIMEOUT };
    const began = Date.now();
    const open = async ({ kept = false, url = engine.pageUrl() } = {}) => {
      const page = await engine.open(url, { kept });
      await page.waitFor(() => document.getElementById('output').dataset.run);
      await page.evaluate(() => window.varnoske.translated());
      return page;
    };

    before(async () => {
      assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: run make web`);
      assert.ok(fs.existsSync(nativeProgram), `${nativeProgram} is missing`);
      await engine.start();
    });
    after(async () => {
      await engine.stop();
      console.log(`timing: ${engineName}: the engine's tests took ${((Date.now() - began) / 1000).toFixed(0)} s`);
    });

    test('the page opens from file:// with no error and shows the output of the example it starts with', opts, async () => {
      const page = await open();
      assert.equal(await outputOf(page), latin1(exampleBytes('blink.expected')));
      assert.equal(await text(page, '#names'), 'BLINK.INP \u2192 BLINK.OUT');
      assert.deepEqual(await page.errors(), []);
      // The check sees what it looks for: an error thrown and one logged.
      // (WebKit gives a file:// page's own errors as "Script error." alone.)
      await page.evaluate(() => {
        const script = document.createElement('script');
        script.textContent = "throw new Error('thrown on purpose')";
        document.head.append(script);
        console.error('logged on purpose');
      });
      await pollUntil(async () => (await page.errors()).length === 2);
      const seen = (await page.errors()).join('\n');
      assert.match(seen, engineName === 'webkit' ? /^error: Script error\.$/m : /thrown on purpose/);
      assert.match(seen, /logged on purpose/);
      await page.close();
    });

    test('both panes are coloured, the source by the translator started on the page\'s own thread', opts, async () => {
      const page = await open();
      const tokens = (id) => page.evaluate((pane) => Array.from(document.querySelectorAll(`#${pane} .cm-content [class^="tk-"]`),
        (token) => `${token.className} ${token.textContent}`), id);
      await pollUntil(async () => (await tokens('source')).length > 0 && (await tokens('output')).length > 0);
      const source = await tokens('source');
      for (const token of ['tk-label PORT', 'tk-directive EQU', 'tk-number 0EH', 'tk-label START:', 'tk-mnemonic LD', 'tk-operand @HL']) {
        assert.ok(source.includes(token), `${token} in ${source.join(', ')}`);
      }
      const output = await tokens('output');
      for (const token of ['tk-directive =', "tk-number 16'E", 'tk-mnemonic MOVE', 'tk-operand {HL}']) {
        assert.ok(output.includes(token), `${token} in ${output.join(', ')}`);
      }
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('every example and a table of sources: output and console are the program\'s, byte for byte', opts, async () => {
      const page = await open();
      const examples = fs.readdirSync(path.join(root, 'examples')).filter((name) => !name.endsWith('.expected')).sort();
      assert.ok(examples.length > 0);
      const cases = examples.map((name) => [name, exampleBytes(name)]).concat(SOURCES);
      for (const [name, bytes] of cases) {
        await setSource(page, latin1(bytes));
        const native = runNative(bytes, 'output.inp');
        assert.equal(await outputOf(page), latin1(native.output), name);
        assert.equal(await consoleOf(page), native.console, name);
      }
      // Opened from a file and saved: the bytes the program writes.
      const [, odd] = SOURCES.find(([name]) => name === 'bytes 0x80-0xFF');
      await afterRun(page, () => page.upload('#open', [{ name: 'high.inp', bytes: odd }]));
      const saved = await page.download(() => page.click('#save'));
      assert.equal(saved.name, 'HIGH.OUT');
      assert.deepEqual(saved.bytes, runNative(odd, 'high.inp').output);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('the session is restored across a reload: the file, its name, its edits', opts, async () => {
      const opened = Buffer.from('; motor\r\n\tLD\tA,#1\r\n', 'latin1');
      const page = await open();
      await afterRun(page, () => page.upload('#open', [{ name: 'Motor.asm', bytes: opened }]));
      await page.focus('#source .cm-content');
      await page.press('Control+End');
      await afterRun(page, () => page.type('; kept'));
      const edited = '; motor\n\tLD\tA,#1\n; kept';
      assert.equal(await sourceOf(page), edited);
      assert.equal(await page.evaluate(() => window.varnoske.kept()), 'indexeddb');
      await page.reload();
      await page.waitFor(() => document.getElementById('output').dataset.run);
      await page.evaluate(() => window.varnoske.translated());
      assert.equal(await sourceOf(page), edited);
      assert.equal(await text(page, '#names'), 'MOTOR.ASM \u2192 MOTOR.OUT');
      assert.equal(await outputOf(page), latin1(runNative(Buffer.from(edited, 'latin1'), 'Motor.asm').output));
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('a share link opened in a fresh page gives the same source, its name and /D', opts, async () => {
      let page = await open();
      const lights = Buffer.concat([exampleBytes('traffic.inp'), Buffer.from('; caf\xe9\r\n', 'latin1')]);
      await afterRun(page, () => page.upload('#open', [{ name: 'Lights.inp', bytes: lights }]));
      await page.focus('#source .cm-content');
      await page.press('Control+End');
      await afterRun(page, () => page.type('; shared'));
      await afterRun(page, () => page.click('#echo'));
      const source = await sourceOf(page);
      const link = await page.evaluate(() => window.varnoske.shareLink());
      assert.match(link, /#share=/);
      await page.close();

      page = await open({ url: link });
      assert.equal(await sourceOf(page), source);
      assert.equal(await page.evaluate(() => document.getElementById('echo').checked), true);
      const native = runNative(Buffer.from(source, 'latin1'), 'Lights.inp', true);
      assert.equal(await consoleOf(page), native.console);
      assert.equal(await outputOf(page), latin1(native.output));
      assert.equal(await page.evaluate(() => location.hash), '');
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('Save all: a ZIP of each file\'s output as the program writes it', opts, async () => {
      const page = await open(); // the page starts with examples/blink.inp, which gives way to the files opened
      const faulty = Buffer.from('; two faults\r\n\tLD\tA B\r\n\tLD\tA B\r\n\tNOP\r\n', 'latin1');
      const opened = [{ name: 'traffic.inp', bytes: exampleBytes('traffic.inp') }, { name: 'Faulty.asm', bytes: faulty },
        { name: 'blink.inp', bytes: exampleBytes('blink.inp') }];
      await openFiles(page, opened);
      assert.deepEqual((await files(page)).map((file) => file.name), opened.map(({ name }) => name));
      const saved = await page.download(() => page.click('#save-all'));
      assert.equal(saved.name, 'varnoske-outputs.zip');
      const entries = unzip(saved.bytes);
      assert.deepEqual(Object.keys(entries).sort(), opened.map(({ name }) => name.replace(/\..*/, '').toUpperCase() + '.OUT').sort());
      for (const { name, bytes } of opened) {
        assert.deepEqual(entries[name.replace(/\..*/, '').toUpperCase() + '.OUT'], runNative(bytes, name).output, name);
      }
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('Compare with...: equal to the program\'s own output, one line differs after one is changed', opts, async () => {
      const page = await open();
      assert.equal(await differences(page), null);
      await page.upload('#reference', [{ name: 'blink.expected', bytes: exampleBytes('blink.expected') }]);
      await page.waitFor(() => window.varnoske.differences() !== null);
      assert.equal(await differences(page), 0);
      assert.equal(await text(page, '#difference-count'), 'Equal to blink.expected');
      await setSource(page, latin1(exampleBytes('blink.inp')).replace('; blink demo', '; blink test'));
      await page.evaluate(() => window.varnoske.translated());
      assert.equal(await differences(page), 1);
      assert.equal(await text(page, '#difference-count'), '1 line differs from blink.expected');
      await page.click('#end-compare');
      assert.equal(await differences(page), null);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('the Save button names the output as this browser saves it', opts, async () => {
      const page = await open();
      for (const [given, saved] of [['../up.inp', '_UP.OUT'], ['sub/dir.inp', 'SUB_DIR.OUT']]) {
        await page.evaluate((name) => { window.prompt = () => name; }, given);
        await page.focus('#files li button');
        await afterRun(page, () => page.press('F2'));
        assert.equal(await text(page, '#save'), 'Save ' + saved, given);
        assert.equal((await page.download(() => page.click('#save'))).name, saved, given);
      }
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('Copy output pressed on a stale output copies the output once it is shown, or says to press again', opts, async (t) => {
      if (!fs.existsSync(generator)) {
        t.skip(`${generator} is missing`);
        return;
      }
      const page = await open();
      const bytes = generated(200000);
      await page.evaluate(() => {
        window.said = [];
        const status = document.getElementById('status');
        new MutationObserver(() => window.said.push(status.textContent)).observe(status, { childList: true, characterData: true, subtree: true });
      });
      const waits = /^Copy output waits for the translation|press Copy output again once the output is shown/;
      // The click must land while the output is stale: where the translation
      // won the race (a quick machine, a slow driver), the file is opened
      // again under another name, three times at most.
      let said = [];
      for (let attempt = 1; attempt <= 3 && !waits.test(said[0] || ''); ++attempt) {
        await page.evaluate(() => { window.said = []; });
        await page.upload('#open', [{ name: `stale${attempt}.inp`, bytes }]);
        await page.waitFor(() => document.getElementById('output-pane').getAttribute('aria-busy') === 'true');
        await page.click('#copy');
        await page.evaluate(() => window.varnoske.translated());
        await page.waitFor(() => /clipboard|press Copy output again/.test(document.getElementById('status').textContent));
        said = (await page.evaluate(() => window.said)).filter((words) => !/^Translating/.test(words));
      }
      const output = latin1(runNative(bytes, 'stale.inp').output);
      const lines = await page.evaluate((n) => new Intl.NumberFormat().format(n), output.split('\r\n').length - 1);
      const copied = `The output (${lines} lines) is on the clipboard.`;
      // What it said it would do, then what it did: the new output on the clipboard, or a word to press again.
      assert.match(said[0], waits, said.join(' | '));
      assert.match(said.at(-1), new RegExp(copied.replace(/[().]/g, '\\$&') + '|press Copy output again'), said.join(' | '));
      console.log(`copy: ${engineName}: ${said.at(-1)}`);
      if (engineName === 'firefox') {
        assert.equal(said.at(-1), copied);
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), output);
      }
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    // Found in Firefox: 20 lines of 100,000 characters of short tokens
    // drew every token of the 2,000 columns each side of the view.
    test('20 lines of 100,000 characters of short tokens leave under 20,000 elements before any scroll', opts, async () => {
      const page = await open();
      const line = '\tDATA\t' + '1,'.repeat(49996) + '1';
      const bytes = Buffer.from(Array(20).fill(line).join('\r\n') + '\r\n', 'latin1');
      await afterRun(page, () => page.upload('#open', [{ name: 'long.inp', bytes }]));
      // The numbers in view coloured, and a moment for whatever else comes.
      await page.waitFor(() => document.querySelectorAll('#source .tk-number').length > 1000);
      await page.evaluate(() => new Promise((settle) => setTimeout(settle, 500)));
      const shown = await page.evaluate(() => ({
        elements: document.querySelectorAll('*').length, sideways: document.querySelector('#source .cm-scroller').scrollLeft,
      }));
      assert.equal(shown.sideways, 0);
      assert.ok(shown.elements < 20000, `${shown.elements} elements`);
      console.log(`elements: ${engineName}: 20 lines of 100,000 characters: ${shown.elements} elements before any scroll`);
      assert.equal(await outputOf(page), latin1(runNative(bytes, 'long.inp').output));
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('Ctrl+F opens the search panel in each pane and finds the text', opts, async () => {
      const page = await open(); // blink.inp
      for (const [pane, word] of [['source', 'LOOP'], ['output', 'MOVEL']]) {
        await page.focus(`#${pane} .cm-content`);
        await page.press('Control+Home');
        await page.press('Control+f');
        await page.waitFor((p) => document.activeElement?.matches(`#${p} .cm-search input[name="search"]`), pane);
        await page.type(word);
        await page.press('Enter');
        assert.equal(await selection(page), word, pane);
        await page.press('Escape');
        assert.equal(await page.evaluate((p) => document.querySelector(`#${p} .cm-search`), pane), null, pane);
      }
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('F8 and Shift+F8 move the caret to the faulty lines', opts, async () => {
      const page = await open();
      const faulty = '; faults\n\tLD\tA B\n\tLD\tA,#1\n\tLD\tA B\n\tNOP\n\tXYZ\n';
      await setSource(page, faulty);
      const lines = nativeFaultLines(runNative(Buffer.from(faulty, 'latin1'), 'output.inp').diagnostics);
      assert.ok(lines.length >= 2, 'the source has faults');
      await page.focus('#source .cm-content');
      await page.press('Control+Home');
      for (const line of [...lines, lines[0]]) {
        await page.press('F8');
        assert.deepEqual(await caret(page), [line, 1]);
      }
      await page.press('Shift+F8');
      assert.deepEqual(await caret(page), [lines.at(-1), 1]);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });

    test('the benchmark: a key press in a source of 1,000 and of 10,000 lines against a bare text area', opts, async (t) => {
      if (!fs.existsSync(generator)) {
        t.skip(`${generator} is missing`);
        return;
      }
      for (const lines of [1000, 10000]) {
        const page = await open();
        await afterRun(page, () => page.upload('#open', [{ name: 'gen.inp', bytes: generated(lines) }]));
        await page.focus('#source .cm-content');
        await page.press('Control+Alt+g');
        await page.waitFor(() => document.querySelector('#source .cm-goto-line input'));
        await page.type(String(lines >> 1));
        await page.press('Enter');
        await page.waitFor((n) => (window.varnoske.caret() || [0])[0] === n, lines >> 1);
        const editor = median(await keyToFrame(page, 5, true));
        // The same text in a bare text area in the same page, the caret in its middle.
        await page.evaluate(putBareTextArea);
        const area = median(await keyToFrame(page, 5, false));
        console.log(`timing: ${engineName}: ${lines} lines: key press to painted frame ${editor.toFixed(1)} ms in the editor, ` +
          `${area.toFixed(1)} ms in a bare text area (${(editor / area).toFixed(2)} of it; medians of 5)`);
        // Both figures are of real typing: the keys are in the editor and in the text area.
        assert.equal((await sourceOf(page)).split('\n')[(lines >> 1) - 1].slice(0, 5), 'xxxxx');
        assert.equal(await page.evaluate(() => document.getElementById('bare').value.length - window.varnoske.source().length), 5);
        assert.deepEqual(await page.errors(), []);
        await page.close();
      }
    });
  });
}
