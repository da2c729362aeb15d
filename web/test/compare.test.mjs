// The output compared with a reference, and its counts at any size.
import { openPage, text, sourceOf, focusPane, caret, typeSource, describe, test, assert, os, latin1, exampleBytes,
  lineDistance, seededRandom, outputLines, grouped, countShown, compareWithLines, watchLongest } from './harness.mjs';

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
