// The translator's own thread, the hooks for scripts, and never a stale result shown as current.
import { context, openPage, afterRun, outputOf, sourceOf, consoleOf, focusPane, caret, openBytes, typeSource,
  savedFile, describe, test, assert, execFileSync, fs, os, path, pathToFileURL, pagePath, generator, latin1, runNative } from './harness.mjs';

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
