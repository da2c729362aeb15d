// The editors: their colours, search, undo, pointing and tooltips.
import { TOKEN_KINDS, openPage, afterRun, text, outputOf, sourceOf, focusPane, focusedPane, caret, chooseExample,
  openBytes, typeSource, savedFile, withFault, showDiagnostic, describe, test, assert, execFileSync, fs, os, path,
  root, generator, latin1, exampleBytes, runNative, pageNotations, tokensOf, translatorThread } from './harness.mjs';

describe('the editors', () => {
  // A token of every kind in each notation: the source's, and the output the
  // program makes of it (with the marker line of the fault in line 5).
  const everyKind = "; every kind\nPORT\tEQU\t0EH\nSTART:\tLD\tA,#'A'\n\tDATA\t1,HIGH(*+2)\n\tLD\tA B\n";
  // Every kind but the marker line in the source, but the location counter (APC, a name) in CALM.
  const kindsOf = {
    source: TOKEN_KINDS.filter((kind) => kind !== 'marker'),
    output: TOKEN_KINDS.filter((kind) => kind !== 'counter'),
  };

  test('a token of each kind has its colour, in both panes and both schemes', async () => {
    const page = await openPage();
    await typeSource(page, everyKind);
    const seen = {};
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      for (const pane of ['source', 'output']) {
        const found = await page.evaluate(([id, kinds]) => {
          const probe = document.createElement('span');
          document.body.append(probe);
          const result = {};
          for (const kind of kinds) {
            const token = document.querySelector(`#${id} .cm-content .tk-${kind}`);
            probe.style.color = `var(--tk-${kind})`;
            result[kind] = token && { text: token.textContent, colour: getComputedStyle(token).color, wanted: getComputedStyle(probe).color };
          }
          probe.remove();
          return result;
        }, [pane, kindsOf[pane]]);
        for (const kind of kindsOf[pane]) {
          assert.ok(found[kind], `${scheme}: no ${kind} in the ${pane}`);
          assert.equal(found[kind].colour, found[kind].wanted, `${scheme}: the ${kind} ${found[kind].text} in the ${pane}`);
          (seen[`${pane} ${kind}`] ||= []).push(found[kind].colour);
        }
      }
    }
    // What each kind is, in the notation: the names come from the translator's tables.
    const tokens = await page.evaluate(() => Object.fromEntries(['source', 'output'].map((id) =>
      [id, Array.from(document.querySelectorAll(`#${id} .cm-content [class^="tk-"]`), (t) => `${t.className.slice(3)} ${t.textContent}`)])));
    for (const token of ['label PORT', 'directive EQU', 'number 0EH', 'label START:', 'mnemonic LD', 'operand A',
      'operand #', "literal 'A'", 'directive DATA', 'operator HIGH', 'counter *', 'comment ; every kind']) {
      assert.ok(tokens.source.includes(token), `source: ${token} in ${tokens.source.join(', ')}`);
    }
    for (const token of ['label PORT', 'directive =', "number 16'E", 'mnemonic MOVE', 'operand #', 'literal "A"',
      'directive .DATA.8', 'operator .SR.', 'marker \t    \t  ^ 42', 'directive .PROC']) {
      assert.ok(tokens.output.includes(token), `output: ${token} in ${tokens.output.join(', ')}`);
    }
    // The schemes differ in every kind.
    for (const [where, colours] of Object.entries(seen)) assert.notEqual(colours[0], colours[1], where);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Ctrl+F finds text in each pane, and replaces in the source', async () => {
    const page = await openPage(); // blink.inp
    for (const [pane, word] of [['source', 'LOOP'], ['output', 'MOVEL']]) {
      await focusPane(page, pane);
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('Control+f');
      const field = `#${pane} .cm-search input[name="search"]`;
      await page.waitForSelector(field);
      await page.keyboard.type(word); // the field has the focus; the panel takes the query as it is typed
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => window.varnoske.selection()), word, pane);
      assert.ok(await page.locator(`#${pane} .cm-searchMatch-selected`).count() >= 1, `${pane}: the match is marked`);
      await page.keyboard.press('Escape');
    }
    // Replace all, in the source: the output follows.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+f');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('LOOP');
    await page.focus('#source .cm-search input[name="replace"]');
    await page.keyboard.type('ROUND');
    await afterRun(page, () => page.click('#source .cm-search button[name="replaceAll"]'));
    assert.ok(!(await sourceOf(page)).includes('LOOP'));
    assert.match(await outputOf(page), /^ROUND:\tMOVE\t\{HL\},A\r\n/m);
    await page.close();
  });

  test('undo after loading an example restores the text before, redo brings it back', async () => {
    const page = await openPage(); // blink.inp
    await typeSource(page, '\tNOP\n');
    await chooseExample(page, 'traffic.inp');
    const traffic = latin1(exampleBytes('traffic.inp')).replace(/\r\n?/g, '\n');
    assert.equal(await sourceOf(page), traffic);
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.equal(await sourceOf(page), '\tNOP\n');
    assert.match(await outputOf(page), /^\tNOP\r\n$/m);
    await afterRun(page, () => page.keyboard.press('Control+y'));
    assert.equal(await sourceOf(page), traffic);
    // The example the page starts with is not a step: the first undo above took back the paste only.
    await page.close();
  });

  test('Ctrl+Alt+G goes to a line', async () => {
    const page = await openPage();
    await chooseExample(page, 'traffic.inp');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+Alt+g');
    await page.waitForSelector('#source .cm-goto-line input');
    await page.fill('#source .cm-goto-line input', '300');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('source').dataset.highlight === '300-300');
    assert.deepEqual(await caret(page), [300, 1]);
    assert.equal(await focusedPane(page), 'source');
    const [first] = (await page.evaluate(() => window.varnoske.lineMap()))[299];
    assert.equal(await page.$eval('#output', (output) => output.dataset.highlight).then((lit) => Number(lit.split('-')[0])), first);
    await page.close();
  });

  test('NUL, Ctrl-Z and bytes 0x80-0xFF are shown and saved unchanged; nothing after the Ctrl-Z is tinted', async () => {
    const high = Buffer.from(Array.from({ length: 128 }, (_, i) => 0x80 + i));
    const source = Buffer.concat([
      Buffer.from('; NUL \x00 and high ', 'latin1'), high, Buffer.from('\r\n', 'latin1'),
      Buffer.from('\tDATA\t\'\x00\xe9\',1\r\n\tLD\tA,#1\t; \x80\xa0\xff\r\n', 'latin1'),
      Buffer.from('\tNOP\x1a; after the end\r\n\tLD\tA B\r\n\tNOP\r\n', 'latin1'),
    ]);
    const page = await openPage();
    await openBytes(page, source, 'bytes.inp');
    const native = runNative(source, 'bytes.inp');
    assert.equal(await outputOf(page), latin1(native.output));
    assert.deepEqual((await savedFile(page)).bytes, native.output);
    assert.equal(await sourceOf(page), latin1(source).replace(/\r\n?/g, '\n'));
    // Shown: the bytes without a glyph as marks, their number as title.
    const marks = await page.$$eval('#source .cm-specialChar', (all) => all.map((mark) => mark.title));
    for (const name of ['null', '0x1a', '0x80', '0x9f', '0xa0']) {
      assert.ok(marks.some((title) => title.endsWith(' ' + name)), `${name} in ${marks.join(', ')}`);
    }
    // The translator read four lines, up to the Ctrl-Z; the lines after it carry no tint.
    assert.equal((await page.evaluate(() => window.varnoske.lineMap())).length, 4);
    const tinted = await page.$$eval('#source .cm-content .cm-line', (lines) => lines.map((line) => /cm-tint-/.test(line.className)));
    assert.deepEqual(tinted, [true, true, true, true, false, false, false]);
    // Edited, the text is translated as those bytes, and saved so.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; edited'));
    const edited = Buffer.from(latin1(source).replace(/\r\n?/g, '\n') + '; edited', 'latin1');
    assert.deepEqual((await savedFile(page)).bytes, runNative(edited, 'output.inp').output);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The colours of the source agree with the translator: the page asks the
// translator, started on its own thread, for the tokens of each line its
// translation reads (colours.js, notations.js). Here the page's notations,
// bundled for this process, colour the lines of the fuzzers' corpus and of
// a large generated source, each line also with an odd character or an odd
// token put in at random, and in front of it; the translator's thread, as
// the page carries it, translates them. What it made of each line decides:
// every token coloured is one the output shows translated as its kind is.
describe('the colours and the translator', () => {
  // The odd characters and tokens put into the lines: of names, numbers,
  // radix letters, literals and word operators.
  const ODD = ['_', '?', '@', '$', '.', '1', "'", ':', ' ', '\t', '\xe9', ',', '*', '#', '%', ';', '\xa0', '\f', '\v', 'a',
    '\u0100', "Z'12", "Q'9", '0FFHAND', "H'G1", '12H3', '0A2Q', "'A", "''", 'HIGH ', 'LOW(', '0ABH0CDH', "b'101", '*2'];

  // The lines, then each with an odd one put in at a random place, and a third of them with one in front.
  function corpusOf(lines) {
    let seed = 7;
    const below = (n) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const corpus = [];
    for (const line of lines) {
      corpus.push(line);
      const odd = ODD[below(ODD.length)];
      const at = below(line.length + 1);
      corpus.push(line.slice(0, at) + odd + line.slice(at));
      if (below(3) === 0) corpus.push(odd + line);
    }
    return corpus;
  }

  // The sources: each file of the fuzzers' corpus, then the generated one;
  // a list of lines each, as far as the program reads (up to a Ctrl-Z).
  function sources() {
    const dir = path.join(root, 'fuzz', 'corpus', 'translate_source');
    const files = fs.readdirSync(dir).map((name) => latin1(fs.readFileSync(path.join(dir, name))));
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-colours-'));
    try {
      execFileSync(generator, ['--faults-every', '9', '10000', path.join(scratch, 'corpus.inp')]);
      files.push(fs.readFileSync(path.join(scratch, 'corpus.inp'), 'latin1'));
    } finally {
      fs.rmSync(scratch, { recursive: true, force: true });
    }
    return files.map((text) => corpusOf(text.replace(/\x1a[^]*/, '').replace(/(?:\r\n?|\n)$/, '').split(/\r\n?|\n/)));
  }

  // How the output shows a token of each kind, given its text (as the
  // translator reads it, a ? for a character without a Latin-1 byte): the
  // words it may become. forms: the CALM forms of the vocabularies' names,
  // null for a name kept as written; translated: each token's text
  // translated as an expression.
  function shownAs({ kind, text }, forms, translated) {
    const upper = text.toUpperCase();
    switch (kind) {
      case 'label': case 'comment': return [text];
      // A DATA list of strings alone is all .ASCII lines.
      case 'mnemonic': case 'directive': case 'operand':
        return (forms.get(upper) || [upper]).map((form) => form || text).concat(upper === 'DATA' ? ['.ASCII'] : []);
      case 'counter': return ['APC'];
      case 'literal': // a character literal, or a DATA list's text (a .ASCII line), or passed over as written
        return [text, translated.get(text), '"' + text.replace(/^'|'$/g, '').replace(/"/g, '""') + '"'];
      default: // a number or an operator; of HIGH and LOW what follows their operand
        return [text === '*' ? text : translated.get(text).replace(/^\(\)/, ')')];
    }
  }

  test('every token coloured in a large source is one its translation shows', async () => {
    const { ready, ask } = await translatorThread();
    const { tlcs42, StringStream, description } = await pageNotations();
    assert.ok(ready.faults);
    const forms = new Map();
    for (const rows of Object.values(description.vocabulary)) {
      for (const [name, written] of rows) (forms.get(name) || forms.set(name, []).get(name)).push(written || null);
    }
    const files = sources();
    const coloured = files.map((lines) => tokensOf(tlcs42, StringStream, lines).map((tokens) => tokens.filter((t) => t.kind)));
    // Each text of a number, literal or operator translated once, as the expression of an EQU.
    const texts = Array.from(new Set(coloured.flat(2).filter((t) => /number|literal|operator/.test(t.kind)).map((t) => t.text)));
    const equ = ask({ version: 1, name: 'texts.inp', echo: false, text: texts.map((text) => 'Z EQU ' + text).join('\n') });
    const equLines = equ.outputText.split('\r\n');
    const translated = new Map(texts.map((text, i) => [text, equLines[equ.map[2 * i] - 1].slice('Z = '.length)]));
    const disagreements = [];
    const checked = Object.fromEntries(TOKEN_KINDS.map((kind) => [kind, 0]));
    files.forEach((lines, f) => {
      const run = ask({ version: 1, name: 'corpus.inp', echo: false, text: lines.join('\n') + '\n' });
      assert.equal(run.lineCount, lines.length);
      const output = run.outputText.split('\r\n');
      const cut = new Set(run.warnings.filter((w) => w.kind === 'cut-line').map((w) => w.line));
      lines.forEach((line, i) => {
        if (cut.has(i + 1)) return; // the end of its output was dropped
        const shown = output.slice(run.map[2 * i] - 1, run.map[2 * i] - 1 + run.map[2 * i + 1]).join('\n');
        for (const { kind, text, at } of coloured[f][i]) {
          const token = { kind, at, text: text.replace(/[^\x00-\xff]/g, '?') };
          ++checked[token.kind];
          if (token.at + token.text.length > description.longestLine) disagreements.push(`${token.kind} past the line read: ${JSON.stringify(line)}`);
          if (!shownAs(token, forms, translated).some((form) => form && shown.includes(form))) {
            disagreements.push(`${token.kind} ${JSON.stringify(token.text)} at ${token.at}: ${JSON.stringify(line)} -> ${JSON.stringify(shown)}`);
          }
        }
      });
    });
    for (const kind of TOKEN_KINDS.filter((k) => k !== 'marker')) assert.ok(checked[kind] > 0, 'no ' + kind + ' checked');
    assert.deepEqual(disagreements.slice(0, 20), []);
  });
});

describe('smaller mends', () => {
  // The line whose number stands beside the point x, y of a pane; 0 for none.
  const lineUnder = (page, pane, x, y) => page.evaluate(([id, px, py]) => {
    const spot = document.elementFromPoint(px, py);
    if (!spot || !document.getElementById(id).contains(spot) || !spot.closest('.cm-content')) return 0;
    const numbers = Array.from(document.querySelectorAll(`#${id} .cm-lineNumbers .cm-gutterElement:not([style*="hidden"])`));
    const number = numbers.find((n) => { const box = n.getBoundingClientRect(); return box.top <= py && py < box.bottom; });
    return number ? Number(number.textContent) : 0;
  }, [pane, x, y]);
  const litSource = (page) => page.$eval('#source', (source) => source.dataset.highlight);

  test('pointing follows the wheel and a change of the window\'s size', async () => {
    const page = await openPage();
    await chooseExample(page, 'traffic.inp');
    const content = await page.locator('#source .cm-content').boundingBox();
    const [x, y] = [content.x + 80, content.y + 100];
    await page.mouse.move(x, y);
    const first = await lineUnder(page, 'source', x, y);
    assert.ok(first > 0);
    assert.equal(await litSource(page), `${first}-${first}`);
    await page.mouse.wheel(0, 360);
    await page.waitForFunction((n) => document.getElementById('source').dataset.highlight !== `${n}-${n}`, first);
    const scrolled = await lineUnder(page, 'source', x, y);
    assert.ok(scrolled > first + 10, `${scrolled} after ${first}`);
    assert.equal(await litSource(page), `${scrolled}-${scrolled}`);
    // Narrower: the panes stand one under the other, and the pointer over another line or none.
    await page.setViewportSize({ width: 700, height: 900 });
    await page.waitForTimeout(200);
    const now = await lineUnder(page, 'source', x, y);
    assert.notEqual(now, scrolled);
    assert.equal(await litSource(page), now > 0 ? `${now}-${now}` : '');
    await page.close();
  });

  test('an example loads on Enter, a choice with the pointer or Load, never on an arrow key', async () => {
    const page = await openPage(); // blink.inp
    const blink = await sourceOf(page);
    await page.focus('#example');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$eval('#example', (select) => select.value), 'traffic.inp');
    await page.waitForTimeout(300);
    assert.equal(await sourceOf(page), blink);
    await afterRun(page, () => page.keyboard.press('Enter'));
    assert.equal(await sourceOf(page), latin1(exampleBytes('traffic.inp')).replace(/\r\n?/g, '\n'));
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.$eval('#example', (select) => select.value), 'blink.inp');
    await page.waitForTimeout(300);
    assert.notEqual(await sourceOf(page), blink);
    await afterRun(page, () => page.click('#load-example'));
    assert.equal(await sourceOf(page), blink);
    // A choice from the list with the pointer (as selectOption makes it) loads at once.
    await chooseExample(page, 'traffic.inp');
    assert.notEqual(await sourceOf(page), blink);
    await page.close();
  });

  test('the gutters are as wide before the first fault as with it', async () => {
    const page = await openPage();
    await typeSource(page, '\tNOP\n');
    const left = () => page.evaluate(() => ['source', 'output'].map((id) =>
      document.querySelector(`#${id} .cm-content`).getBoundingClientRect().left));
    const clean = await left();
    await typeSource(page, withFault);
    assert.equal(await page.locator('#source .mark.fault').count(), 1);
    assert.deepEqual(await left(), clean);
    await page.close();
  });

  test('nothing overflows at 320 px', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 320, height: 700 });
    const over = await page.evaluate(() => ({
      width: document.documentElement.scrollWidth,
      wide: Array.from(document.querySelectorAll('body *')).filter((e) => e.getBoundingClientRect().right > 320.5 &&
        !e.closest('.cm-scroller') && e.getClientRects().length > 0).map((e) => e.id || e.tagName),
    }));
    assert.deepEqual(over, { width: 320, wide: [] });
    await page.close();
  });

  test('each tooltip says one thing once', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    await showDiagnostic(page);
    const words = await text(page, '.cm-tooltip-lint');
    assert.equal(words, 'Line 2: error 42 \u2014 comma missing between the two operands');
    const titles = await page.$$eval('#source .mark, #faults button', (all) => all.map((e) => e.title));
    for (const title of [words, ...titles]) {
      const parts = title.split(/(?:\. | \u2014 )/);
      assert.equal(new Set(parts).size, parts.length, title);
      assert.doesNotMatch(title, /varnoske/i);
    }
    await page.close();
  });
});
