// What every browser test file of the page shares: one headless Chromium
// (Debian's, driven by playwright-core) launched before a file's tests and
// closed after them, the page opened from disk; the ways the tests open,
// drive and read a page; and the helpers that more than one feature uses.
// What the page shows or saves is compared byte for byte with what the
// native program, built from the same sources, gives for the same source
// (native.mjs). The panes are editors that draw only the lines in view:
// their text is read through the page's hooks (window.varnoske), and what
// they show through the lines drawn.
//
// A test file imports from here what it uses, node's modules included.
// Importing it registers the browser's launch and close (node:test's before
// and after) for that file; node --test runs each file in a process of its
// own. At its close every file checks that its pages asked no other place
// for anything.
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
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { root, fromRoot, pagePath, nativeProgram, generator, latin1, exampleBytes, runNative, putBareTextArea, unzip } from './native.mjs';
import { pageNotations, tokensOf, translatorThread } from './page_modules.mjs';
import { lineDistance, seededRandom } from './reckoning.mjs';

// Node's modules and native.mjs, as the test files take them: from here.
export { after, before, describe, test, assert, execFileSync, spawnSync, crypto, fs, os, path, zlib,
  fileURLToPath, pathToFileURL, chromium };
export { root, fromRoot, pagePath, nativeProgram, generator, latin1, exampleBytes, runNative, putBareTextArea, unzip };
export { pageNotations, tokensOf, translatorThread };
export { lineDistance, seededRandom };

export const screenshotPath = fromRoot('VARNOSKE_SCREENSHOT', 'build-web/playground.png');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// The kinds of token the panes colour, as the translator tells them, each
// with its colour --tk-KIND.
export const { description: { tokenKinds: TOKEN_KINDS } } = await pageNotations();

// The program's own words for each faulty line: "NAME:LINE: error: MEANING
// (error CODE)" on standard error.
export function nativeFaults(diagnostics) {
  return Array.from(diagnostics.matchAll(/^[^\n]*?:(\d+): error: (.*) \(error (\d+)\)\r?$/gm),
    ([, line, meaning, code]) => ({ line: Number(line), code: Number(code), meaning }));
}

export let context; // the browser, with its one profile, while a file's tests run
let profileDir; // that profile's folder, removed at the close
export const otherRequests = []; // anything the page asked for that is not the page itself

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

// The close: the browser and its profile gone, and no request of any page
// of the file's tests went elsewhere (a failure here fails the file).
after(async () => {
  await context?.close();
  if (profileDir) fs.rmSync(profileDir, { recursive: true, force: true });
  assert.deepEqual(otherRequests, [], 'the pages asked other places for these');
});

// A page opened afresh: the source kept by an earlier page is cleared first
// (the tests share one browser profile), so that it starts with blink.inp;
// kept: with what an earlier page kept.
export async function openPage({ kept = false, beforeScripts = null } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  if (!kept) {
    await page.addInitScript(() => {
      localStorage.clear();
      indexedDB.deleteDatabase('varnoske');
    });
  }
  if (beforeScripts) await page.addInitScript(beforeScripts);
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('#output[data-run]');
  return page;
}

const runCount = (page) => page.$eval('#output', (output) => Number(output.dataset.run || 0));

// Does what `act` does and waits until the page has translated again.
export async function afterRun(page, act) {
  const before = await runCount(page);
  await act();
  await page.waitForFunction((n) => Number(document.getElementById('output').dataset.run) > n, before);
}

export const text = (page, selector) => page.$eval(selector, (element) => element.textContent);
// The output as the file holds it, and the source as the editor holds it.
export const outputOf = (page) => page.evaluate(() => window.varnoske.output());
export const sourceOf = (page) => page.evaluate(() => window.varnoske.source());
// The console's text: its pane is an editor, which draws only the lines in view.
export const consoleOf = (page) => page.evaluate(() => window.varnoske.console());
// The editable part of a pane, where its keys go.
export const content = (pane) => `#${pane} .cm-content`;
export const focusPane = (page, pane) => page.focus(content(pane));
export const focusedPane = (page) => page.evaluate(() => ['source', 'output'].find((id) =>
  document.getElementById(id).contains(document.activeElement)) || document.activeElement.id);
export const caret = (page) => page.evaluate(() => window.varnoske.caret());

// Loads an example through the list; a page starts with blink.inp chosen.
export async function chooseExample(page, name) {
  if ((await page.$eval('#example', (select) => select.value)) === name) await page.selectOption('#example', '');
  await afterRun(page, () => page.selectOption('#example', name));
}

export async function openBytes(page, bytes, name) {
  await afterRun(page, () => page.setInputFiles('#open', { name, mimeType: 'text/plain', buffer: Buffer.from(bytes) }));
}

// Puts text in the source as a paste would.
export async function typeSource(page, sourceText) {
  await afterRun(page, () => page.evaluate((t) => window.varnoske.setSource(t), sourceText));
}

export async function savedFile(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const file = await download.path();
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
}

export async function faultRows(page) {
  return page.$$eval('#faults li', (items) => items.map((item) => item.textContent));
}
// The number of rows of the fault list, drawn a page at a time.
export const faultCount = (page) => page.$eval('#faults', (list) => Number(list.dataset.count));

export const selectedSource = (page) => page.evaluate(() => ({
  focused: document.getElementById('source').contains(document.activeElement),
  text: window.varnoske.selection(),
}));

// The number of the last line a pane numbers, read from its gutter once the
// caret has gone to the end with Ctrl+End.
export async function lastLineNumber(page, pane) {
  await focusPane(page, pane);
  await page.keyboard.press('Control+End');
  await page.waitForTimeout(50);
  return page.$$eval(`#${pane} .cm-lineNumbers .cm-gutterElement:not([style*="hidden"])`, (numbers) =>
    Math.max(...numbers.map((n) => Number(n.textContent) || 0)));
}

// Colours as the browser computes them, and their contrast (WCAG 2.2).
export const rgbOf = (colour) => {
  const found = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(colour);
  assert.ok(found, `a colour: ${colour}`);
  return [Number(found[1]), Number(found[2]), Number(found[3]), found[4] === undefined ? 1 : Number(found[4])];
};
export const relativeLuminance = ([r, g, b]) => {
  const [R, G, B] = [r, g, b].map((c) => c / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * R + 0.7152 * G + 0.0722 * B;
};
// The contrast of two computed colours; the first, if see-through, over the second.
export function contrastOf(ink, ground) {
  const under = rgbOf(ground);
  const over = rgbOf(ink);
  const seen = over.slice(0, 3).map((c, i) => over[3] * c + (1 - over[3]) * under[i]);
  const [x, y] = [relativeLuminance(seen), relativeLuminance(under)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// The computed colours of CSS variables, in the scheme shown now.
export const cssColours = (page, names) => page.evaluate((list) => {
  const probe = document.createElement('span');
  document.body.append(probe);
  const colours = {};
  for (const name of list) {
    probe.style.color = `var(--${name})`;
    colours[name] = getComputedStyle(probe).color;
  }
  probe.remove();
  return colours;
}, names);

// Pasted with LF line ends: a comment, a faulty line (error 42), a good one.
export const withFault = '; a fault\n LD A B\n\tNOP\n';

// Shows the source's diagnostic tooltip of its first faulty line.
export async function showDiagnostic(page) {
  const spot = await page.locator('#source .cm-lintRange-error').first().boundingBox();
  await page.mouse.move(spot.x + 4, spot.y + spot.height / 2);
  await page.waitForSelector('.cm-tooltip-lint');
}

// Opens the search panel (with replace in the source) in both panes, and go to line in the source.
export async function openPanels(page) {
  for (const pane of ['source', 'output']) {
    await focusPane(page, pane);
    await page.keyboard.press('Control+f');
    await page.waitForSelector(`#${pane} .cm-search input[name="search"]`);
    await page.keyboard.type('A');
  }
  await focusPane(page, 'source');
  await page.keyboard.press('Control+Alt+g');
  await page.waitForSelector('#source .cm-goto-line input');
}

// From now on, each key's time from its press until the next frame is
// painted is taken, in window.keyFrames.
export const timeKeys = (page) => page.evaluate(() => {
  window.keyFrames = [];
  window.keyListener = () => {
    const start = performance.now();
    requestAnimationFrame(() => setTimeout(() => window.keyFrames.push(performance.now() - start), 0));
  };
  document.addEventListener('keydown', window.keyListener, true);
});

// Stops taking the keys' times; the times taken, in ms.
export const keyTimes = (page) => page.evaluate(() => {
  document.removeEventListener('keydown', window.keyListener, true);
  return window.keyFrames;
});

// Files no source is like, as a person may open them by mistake: the first
// 150 KB of a compiled program, lines of 100,000 characters, 1 MB of NUL
// bytes. binary: the page asks before it opens the file.
export function oddFiles() {
  const longLine = (i) => '\tLD\tA,#' + i + '\t; ' + 'wide, (#1) *'.repeat(100000 / 12).slice(0, 100000 - 12);
  return [
    { name: 'program.bin', bytes: fs.readFileSync(nativeProgram).subarray(0, 150000), binary: true },
    { name: 'long.inp', bytes: Buffer.from(Array.from({ length: 5 }, (_, i) => longLine(i)).join('\r\n') + '\r\n', 'latin1'), binary: false },
    // Short tokens: the numbers in view coloured, not those of the 2,000 columns each side that the editor draws.
    { name: 'data.inp', bytes: Buffer.from(Array(20).fill('\tDATA\t' + '1,'.repeat(49996) + '1').join('\r\n') + '\r\n', 'latin1'), binary: false },
    { name: 'zeros.bin', bytes: Buffer.alloc(1 << 20), binary: true },
  ];
}

// Opens a file, answering the page's question, if it asks, with accept;
// the questions asked.
export async function openAnswering(page, { bytes, name }, accept = true) {
  const asked = [];
  const answer = (dialog) => {
    asked.push(dialog.message());
    return accept ? dialog.accept() : dialog.dismiss();
  };
  page.on('dialog', answer);
  if (accept) {
    await openBytes(page, bytes, name);
  } else {
    await page.setInputFiles('#open', { name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) });
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Not opened'));
  }
  page.off('dialog', answer);
  return asked;
}

// The output pane's lines: the output without its last line end.
export const outputLines = async (page) => (await outputOf(page)).replace(/\r\n$/, '').split('\r\n');

// A count as the page writes it, grouped for the reader's language.
export const grouped = (page, n) => page.evaluate((count) => new Intl.NumberFormat().format(count), n);

// Waits until the count of the output as it stands against the reference name is shown: the count.
export async function countShown(page, name) {
  await page.waitForFunction((n) => window.varnoske.differences() !== null
    && document.getElementById('difference-count').textContent.endsWith(' ' + n), name, { timeout: 300000 });
  return page.evaluate(() => window.varnoske.differences());
}

// Chooses a reference of these lines (CR LF after each) and waits until its
// count, of the output as it stands, is shown.
export async function compareWithLines(page, lines, name) {
  await page.setInputFiles('#reference', { name, mimeType: 'text/plain', buffer: Buffer.from(lines.map((line) => line + '\r\n').join(''), 'latin1') });
  return countShown(page, name);
}

// From now on, the longest task on the page's thread, in window.longest.
export const watchLongest = (page) => page.evaluate(() => {
  window.longest = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
  }).observe({ type: 'longtask' });
});
