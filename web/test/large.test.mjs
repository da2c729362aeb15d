// Large sources: the program's output at any size, and the figures of the goals.
import { openPage, afterRun, outputOf, sourceOf, consoleOf, focusPane, openBytes, typeSource, savedFile, faultRows,
  faultCount, timeKeys, keyTimes, oddFiles, describe, test, assert, execFileSync, fs, os, path, pagePath, generator,
  latin1, runNative, putBareTextArea, lineDistance, seededRandom, outputLines, watchLongest } from './harness.mjs';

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
