// What is heard, axe-core, contrast and forced colours.
import { TOKEN_KINDS, openPage, afterRun, text, outputOf, sourceOf, focusPane, focusedPane, openBytes, typeSource,
  contrastOf, cssColours, withFault, showDiagnostic, openPanels, describe, test, assert, fs, path, root, latin1,
  exampleBytes } from './harness.mjs';

describe('heard as well as seen', () => {
  // Every change of the words of the status's live region from now on.
  const listen = (page) => page.evaluate(() => {
    const region = document.getElementById('status-said');
    window.said = [];
    // Each change's own words: two changes in one task come in one call.
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === 'characterData') window.said.push(record.target.textContent);
        else if (record.addedNodes.length > 0) window.said.push(Array.from(record.addedNodes, (node) => node.textContent).join(''));
      }
    }).observe(region, { childList: true, characterData: true, subtree: true });
  });
  const saidSince = (page) => page.evaluate(() => window.said.map((words) => words.trim()));
  // The lines of a source as the program counts them: a last line end starts no line.
  const linesOf = (sourceText) => sourceText.split('\n').length - (sourceText.endsWith('\n') ? 1 : 0);

  test('the status says the counts when they change: not the time of each translation, nor "Translating…"', async () => {
    const page = await openPage();
    const start = '; heard\n LD A B\n\tNOP';
    await typeSource(page, start);
    assert.equal(await page.getAttribute('#status', 'role'), null, 'the status line itself is not live');
    assert.equal(await page.getAttribute('#status-said', 'role'), 'status');
    await listen(page);
    // Three words typed, with a pause after each: translated each time, the
    // visible status tells the time of each, and nothing is said.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    const shown = [];
    for (const word of [' ; one', ' two', ' three']) {
      await afterRun(page, () => page.keyboard.type(word));
      await page.evaluate(() => window.varnoske.translated()); // a word typed slowly may take two runs
      shown.push(await text(page, '#status'));
    }
    const counts = `${linesOf(start)} source lines, 1 with a fault`;
    for (const words of shown) assert.match(words, new RegExp(`^${counts}; translated in [\\d.]+ ms\\.$`));
    assert.deepEqual(await saidSince(page), []);
    // A line more: the new counts are said, once, without the time.
    await afterRun(page, () => page.keyboard.type('\n\tNOP'));
    await page.evaluate(() => window.varnoske.translated());
    const more = linesOf(await sourceOf(page));
    assert.equal(more, linesOf(start) + 1);
    assert.deepEqual(await saidSince(page), [`${more} source lines, 1 with a fault.`]);
    // A message is said, and said again when it comes again.
    await page.click('#copy');
    await page.click('#copy');
    await page.waitForFunction(() => window.said.length >= 3); // the clipboard answers later
    const messages = (await saidSince(page)).slice(1);
    assert.equal(messages.length, 2);
    for (const words of messages) assert.match(words, /^The output \(\d+ lines\) is on the clipboard\.$|did not let/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('End comparison and Close, which hide themselves, leave the focus on the output and on the next entry', async () => {
    const page = await openPage();
    await page.setInputFiles('#reference', { name: 'blink.expected', mimeType: 'text/plain', buffer: exampleBytes('blink.expected') });
    await page.waitForFunction(() => window.varnoske.differences() !== null);
    await page.focus('#end-compare');
    await page.keyboard.press('Enter');
    assert.equal(await page.isVisible('#comparison'), false);
    assert.equal(await focusedPane(page), 'output');

    // The example, no longer compared, gives way to the files opened.
    const names = ['a.inp', 'b.inp', 'c.inp', 'd.inp'];
    await openBytes(page, Buffer.from('\tNOP\r\n'), names[0]);
    await page.setInputFiles('#open', names.slice(1).map((name) => ({ name, mimeType: 'text/plain', buffer: Buffer.from('\tNOP\r\n') })));
    await page.waitForFunction(() => document.querySelectorAll('#files li').length === 4);
    const focusedEntry = () => page.evaluate(() => (document.activeElement.matches('#files button[data-index]')
      ? document.activeElement.querySelector('.file-name').textContent : document.activeElement.tagName));
    // Each Close by the keys, and the entry that has the focus after it: the
    // next one, or the one before at the end of the list; the shown one too.
    // The last by a click that focuses nothing, as some browsers click a button.
    for (const [closed, focused, byKeys] of [['b.inp', 'c.inp', true], ['d.inp', 'c.inp', true], ['c.inp', 'a.inp', false]]) {
      const close = `#files button[data-close][aria-label="Close ${closed}"]`;
      if (byKeys) {
        await page.focus(close);
        await page.keyboard.press('Enter');
      } else {
        await page.$eval(close, (button) => { document.activeElement.blur(); button.click(); });
      }
      await page.waitForFunction((name) => ![...document.querySelectorAll('#files .file-name')].some((n) => n.textContent === name), closed);
      assert.equal(await focusedEntry(), focused, `after closing ${closed}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('readable everywhere', () => {
  const axeSource = fs.readFileSync(path.join(root, 'web', 'test', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  const violations = async (page) => page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ') + ' ' + n.failureSummary).join('; ')}`);
  });

  test('axe-core finds no violation in light and in dark, with a fault shown and with the panels open in both panes', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    await page.evaluate(axeSource);
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      // A fault: its row, its marks and bands, its diagnostic with the tooltip open, the lit pair.
      await showDiagnostic(page);
      assert.deepEqual(await violations(page), [], `${scheme}, a fault shown`);
      // Search (and replace) in both panes, go to line in the source, each with a match.
      await openPanels(page);
      assert.equal(await page.locator('.cm-panel').count(), 3);
      assert.deepEqual(await violations(page), [], `${scheme}, the panels open`);
      await page.keyboard.press('Escape');
      for (const pane of ['source', 'output']) {
        await focusPane(page, pane);
        await page.keyboard.press('Escape');
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('panels, tooltips, selection, matches and focus rings keep their contrast in both schemes', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    const figures = [];
    const atLeast = (what, ratio, floor) => {
      figures.push(`${what} ${ratio.toFixed(2)}`);
      assert.ok(ratio >= floor, `${what}: ${ratio.toFixed(2)} < ${floor}`);
    };
    const grounds = ['code-bg', 'tint-0', 'tint-1', 'tint-2', 'tint-3', 'lit'];
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      const colours = await cssColours(page, ['panel', 'bg', 'row-hover', 'focus', 'selection', 'match', 'match-edge',
        'field-edge', ...grounds, 'ink', ...TOKEN_KINDS.map((kind) => 'tk-' + kind)]);
      // Text on the selection and on a match; the match's edge on every line's ground.
      for (const ground of ['selection', 'match']) {
        for (const ink of ['ink', ...TOKEN_KINDS.map((kind) => 'tk-' + kind)]) {
          atLeast(`${scheme}: --${ink} on --${ground}`, contrastOf(colours[ink], colours[ground]), 4.5);
        }
      }
      for (const ground of grounds) {
        atLeast(`${scheme}: the match's edge on --${ground}`, contrastOf(colours['match-edge'], colours[ground]), 3);
        atLeast(`${scheme}: the current match's edge on --${ground}`, contrastOf(colours.focus, colours[ground]), 3);
      }
      // The focus ring on what it stands on: the page, a panel, a hovered fault row.
      for (const ground of ['panel', 'bg', 'row-hover']) {
        atLeast(`${scheme}: the focus ring on --${ground}`, contrastOf(colours.focus, colours[ground]), 3);
      }
      atLeast(`${scheme}: a text field's edge on the panel`, contrastOf(colours['field-edge'], colours.panel), 3);

      // What the panels and the tooltip show, as drawn.
      await showDiagnostic(page);
      const tooltip = await page.$eval('.cm-tooltip-lint .cm-diagnostic', (words) => {
        let ground = 'rgba(0, 0, 0, 0)';
        for (let e = words; e && ground === 'rgba(0, 0, 0, 0)'; e = e.parentElement) ground = getComputedStyle(e).backgroundColor;
        return { ink: getComputedStyle(words).color, ground };
      });
      atLeast(`${scheme}: the diagnostic's tooltip`, contrastOf(tooltip.ink, tooltip.ground), 4.5);
      await openPanels(page);
      const drawn = await page.evaluate(() => {
        const style = (element) => getComputedStyle(element);
        const groundOf = (element) => {
          for (let e = element; e; e = e.parentElement) {
            const colour = style(e).backgroundColor;
            if (colour !== 'rgba(0, 0, 0, 0)') return colour;
          }
          return 'rgb(255, 255, 255)';
        };
        const parts = [];
        for (const element of document.querySelectorAll('.cm-panel input:not([type="checkbox"]), .cm-panel button, .cm-panel label')) {
          parts.push({ what: element.outerHTML.slice(0, 60), ink: style(element).color, ground: groundOf(element) });
        }
        return parts;
      });
      assert.ok(drawn.length >= 12, 'fields, buttons and labels in the panels');
      for (const part of drawn) atLeast(`${scheme}: ${part.what}`, contrastOf(part.ink, part.ground), 4.5);
      await page.keyboard.press('Escape');

      // The focus ring of a pane stands outside its box, where no gutter covers it.
      await focusPane(page, 'source');
      const ring = await page.$eval('#source', (pane) => {
        const style = getComputedStyle(pane);
        const box = pane.getBoundingClientRect();
        const offset = parseFloat(style.outlineOffset);
        const spot = document.elementFromPoint(box.left - offset - 1, box.top + box.height / 2);
        return { style: style.outlineStyle, width: parseFloat(style.outlineWidth), offset, colour: style.outlineColor,
          under: spot ? getComputedStyle(spot).backgroundColor : '', inGutter: !!(spot && spot.closest('.cm-gutters')) };
      });
      assert.equal(ring.style, 'solid');
      assert.ok(ring.width >= 2 && ring.offset >= 0 && !ring.inGutter, JSON.stringify(ring));
      atLeast(`${scheme}: a pane's focus ring on what surrounds it`, contrastOf(ring.colour, ring.under), 3);

      // A match on the lit line (the caret's) and on a tinted line: its own ground and an edge of 3:1.
      await page.keyboard.press('Escape');
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('ArrowDown'); // line 2 lit
      await page.mouse.move(0, 0);
      await page.keyboard.press('Control+f');
      await page.keyboard.type('LD');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Escape');
      const matches = await page.evaluate(() => Array.from(document.querySelectorAll('#output .cm-searchMatch, #source .cm-searchMatch, #source .cm-selectedText'), (match) => {
        const line = match.closest('.cm-line');
        return { lit: line.classList.contains('cm-lit'), ground: getComputedStyle(match).backgroundColor,
          edge: getComputedStyle(match).outlineColor, edgeWidth: parseFloat(getComputedStyle(match).outlineWidth),
          line: getComputedStyle(line).backgroundColor, ink: getComputedStyle(match.querySelector('[class^="tk-"]') || match).color };
      }));
      assert.ok(matches.length >= 1, 'a match or the selection on the lit line');
      for (const match of matches) {
        assert.notEqual(match.ground, match.line, 'the match has a ground of its own');
        atLeast(`${scheme}: a token on a match or selection ${match.lit ? 'on the lit line' : ''}`, contrastOf(match.ink, match.ground), 4.5);
      }
    }
    // The lowest ratios measured, for the record.
    const lowest = figures.slice().sort((p, q) => Number(p.split(' ').pop()) - Number(q.split(' ').pop()));
    console.log(`contrast (the 12 lowest of ${figures.length}): ${lowest.slice(0, 12).join('; ')}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('forced colours: the fault marks, the bands, the lit pair, the selection and the lines that differ stay visible', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    await page.emulateMedia({ forcedColors: 'active' });
    assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
    // The pointer on the faulty line: it and its output lines lit.
    const box = await page.locator('#source .cm-line').nth(1).boundingBox();
    await page.mouse.move(box.x + 40, box.y + box.height / 2);
    await page.waitForFunction(() => document.getElementById('source').dataset.highlight === '2-2');
    const seen = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {
        tint: style('#source .cm-line.cm-tint-0').backgroundColor,
        content: style('#source .cm-line:not(.cm-lit)').backgroundColor,
        gutter: style('#source .cm-gutters').backgroundColor,
        mark: style('#source .mark.fault').backgroundColor,
        band: style('#source .cm-band-fault').backgroundColor,
        bandInk: style('#source .cm-band-fault').color,
        outputMark: style('#output .mark.fault').backgroundColor,
        lit: ['source', 'output'].map((id) => {
          const line = style(`#${id} .cm-line.cm-lit`);
          return { outline: line.outlineStyle, width: parseFloat(line.outlineWidth), colour: line.outlineColor, ground: line.backgroundColor };
        }),
      };
    });
    // The system's colours are in force: a tint is gone to the plain ground...
    assert.equal(seen.tint, seen.content);
    // ...but a fault mark stands out of its gutter, the band behind the number, and each lit line has an edge.
    assert.ok(contrastOf(seen.mark, seen.gutter) >= 3, JSON.stringify(seen));
    assert.ok(contrastOf(seen.outputMark, seen.gutter) >= 3, JSON.stringify(seen));
    assert.ok(contrastOf(seen.band, seen.gutter) >= 3 && contrastOf(seen.bandInk, seen.band) >= 4.5, JSON.stringify(seen));
    for (const lit of seen.lit) {
      assert.equal(lit.outline, 'solid');
      assert.ok(lit.width >= 2 && contrastOf(lit.colour, lit.ground) >= 3, JSON.stringify(lit));
    }
    // The selected text in the system's highlight.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+a');
    const selected = await page.$eval('#source .cm-selectedText', (mark) => ({
      ground: getComputedStyle(mark).backgroundColor, ink: getComputedStyle(mark.querySelector('[class^="tk-"]') || mark).color,
      line: getComputedStyle(mark.closest('.cm-line')).backgroundColor }));
    assert.ok(contrastOf(selected.ground, selected.line) >= 3 && contrastOf(selected.ink, selected.ground) >= 4.5, JSON.stringify(selected));
    // A comparison whose reference has the output's second line otherwise:
    // that line keeps an edge and its gutter mark, and the reference's line
    // shown under it an edge of its own and its mark.
    const reference = (await outputOf(page)).split('\r\n');
    reference[1] += ' ; as it was';
    await page.setInputFiles('#reference', { name: 'earlier.out', mimeType: 'text/plain', buffer: Buffer.from(reference.join('\r\n'), 'latin1') });
    await page.waitForFunction(() => window.varnoske.differences() === 1 && document.querySelector('#output .cm-deletedLineGutter'));
    const compared = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const edge = (selector) => {
        const element = style(selector);
        return { style: element.borderLeftStyle, width: parseFloat(element.borderLeftWidth), colour: element.borderLeftColor };
      };
      return {
        ground: style('#output .cm-editor').backgroundColor, gutter: style('#output .cm-gutters').backgroundColor,
        line: edge('#output .cm-changedLine'), chunk: edge('#output .cm-deletedChunk'), shadow: style('#output .cm-changedLine').boxShadow,
        marks: ['#output .cm-changedLineGutter', '#output .cm-deletedLineGutter'].map((selector) => style(selector).backgroundColor),
      };
    });
    assert.equal(compared.shadow, 'none', 'the shadow that marks the line unforced is gone, as the edge must not be');
    for (const edge of [compared.line, compared.chunk]) {
      assert.ok(edge.style !== 'none' && edge.width >= 2 && contrastOf(edge.colour, compared.ground) >= 3, JSON.stringify(compared));
    }
    for (const mark of compared.marks) assert.ok(contrastOf(mark, compared.gutter) >= 3, JSON.stringify(compared));
    await page.emulateMedia({ forcedColors: 'none' });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Lines wider than the panes: a pane that scrolls sideways must be reachable
  // by keys, and checkers must see that it is.
  const long = `\tLD\tA,#1\t; ${'a long comment '.repeat(20)}`.slice(0, 300);
  const sources = [
    ['blink.inp', latin1(exampleBytes('blink.inp'))],
    ['traffic.inp', latin1(exampleBytes('traffic.inp'))],
    ['a fault', withFault],
    ['a 300-character line', `; before\n${long}\n\tNOP\n`],
  ];
  const wide = (page, pane) => page.$eval(`#${pane} .cm-scroller`, (s) => s.scrollWidth > s.clientWidth);

  for (const [viewport, size] of [['1280x800', { width: 1280, height: 800 }], ['a phone', { width: 390, height: 844 }]]) {
    test(`axe-core finds no violation at ${viewport}, in light and in dark, with the page tests' sources, a 300-character line and a comparison`, async () => {
      const page = await openPage();
      await page.setViewportSize(size);
      await page.evaluate(axeSource);
      for (const [what, source] of sources) {
        await typeSource(page, source);
        await page.evaluate(() => window.varnoske.translated());
        if (what === 'a 300-character line') {
          for (const pane of ['source', 'output']) assert.equal(await wide(page, pane), true, `${pane} scrolls sideways`);
          // A reference whose long line differs: shown under the output's.
          const lines = (await outputOf(page)).split('\r\n');
          lines[2] = lines[2].replace('long', 'wide');
          await page.setInputFiles('#reference', { name: 'wide.out', mimeType: 'text/plain', buffer: Buffer.from(lines.join('\r\n')) });
          await page.waitForFunction(() => window.varnoske.differences() === 1);
        }
        for (const scheme of ['light', 'dark']) {
          await page.emulateMedia({ colorScheme: scheme });
          assert.deepEqual(await violations(page), [], `${viewport}, ${scheme}, ${what}`);
        }
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
