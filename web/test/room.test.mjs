// Room to read on every screen, from a phone to a desktop.
import { openPage, afterRun, text, chooseExample, openBytes, typeSource, withFault, openPanels, describe, test, assert,
  exampleBytes } from './harness.mjs';

describe('room on every screen', () => {
  const boxOf = (page, selector) => page.locator(selector).boundingBox();
  const compareWith = async (page, name) => {
    await page.setInputFiles('#reference', { name, mimeType: 'text/plain', buffer: exampleBytes('blink.expected') });
    await page.waitForFunction(() => window.varnoske.differences() !== null);
  };
  // The source pane's share of a 1280x800 window, and nothing below the window.
  async function assertRoom(page, state) {
    const source = await boxOf(page, '#source-pane');
    assert.ok(source.height >= 0.6 * 800, `${state}: the source pane is ${source.height} px high`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollHeight), 800, `${state}: nothing below the window`);
  }

  test('at 1280x800 the panes fill the window: the source at least 60% of it, the counts of console and faults in view', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await typeSource(page, withFault);
    await assertRoom(page, 'a fault shown');
    const source = await boxOf(page, '#source-pane');
    const output = await boxOf(page, '#output-pane');
    assert.equal(output.height, source.height);
    const status = await boxOf(page, '#status');
    assert.ok(status.y + status.height <= 800);
    for (const [selector, words] of [['#console-title', /^Console \(\d+ lines\)$/], ['#faults-title', /^Faults \(1\)$/]]) {
      const box = await boxOf(page, selector);
      assert.ok(box.y >= source.y + source.height && box.y + box.height <= 800, `${selector} in view`);
      assert.match(await text(page, selector), words);
    }
    // One short line of help under the panes.
    const help = await boxOf(page, '#panes-help');
    assert.ok(help.height < 30, `the help is ${help.height} px high`);
    assert.equal(await page.locator('main p.help:visible').count(), 1);
    await page.close();
  });

  test('the console and the faults fold to their headings, and their bar sets their height; both stay', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await typeSource(page, withFault);
    const before = (await boxOf(page, '#source')).height;
    const consoleHigh = (await boxOf(page, '#console-pane')).height;
    await page.focus('#reports-size');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.ok((await boxOf(page, '#console-pane')).height >= consoleHigh + 40, 'taller by the keys');
    assert.ok((await boxOf(page, '#source')).height <= before - 40);

    await page.click('#reports-fold');
    assert.equal(await page.getAttribute('#reports-fold', 'aria-expanded'), 'false');
    assert.equal(await page.isVisible('#console'), false);
    assert.equal(await page.isVisible('#faults'), false);
    assert.match(await text(page, '#faults-title'), /^Faults \(1\)$/);
    assert.ok(await page.isVisible('#console-title'));
    const folded = (await boxOf(page, '#source')).height;
    assert.ok(folded > before + 60, `the source grows: ${before} -> ${folded}`);

    const again = await openPage({ kept: true });
    await again.setViewportSize({ width: 1280, height: 800 });
    assert.equal(await again.isVisible('#console'), false);
    await again.click('#reports-fold');
    assert.ok(await again.isVisible('#console'));
    assert.ok(Math.abs((await boxOf(again, '#console-pane')).height - (consoleHigh + 48)) <= 2, 'the height kept');
    await again.close();
    await page.close();
  });

  test('a file list before the source stands beside it on a wide screen and above it on a phone', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    assert.equal(await page.evaluate(() => document.getElementById('files').nextElementSibling.id), 'source-pane');
    const [files, source, output] = [await boxOf(page, '#files'), await boxOf(page, '#source-pane'), await boxOf(page, '#output-pane')];
    assert.ok(files.x + files.width <= source.x && files.width <= 0.2 * 1280, 'a narrow column before the source');
    assert.equal(files.y, source.y);
    assert.ok(output.x + output.width <= 1280 && source.height >= 0.6 * 800);
    await page.setViewportSize({ width: 390, height: 844 });
    const [narrowFiles, narrowSource] = [await boxOf(page, '#files'), await boxOf(page, '#source-pane')];
    assert.ok(narrowFiles.y + narrowFiles.height <= narrowSource.y, 'above the source');
    assert.ok(narrowFiles.x + narrowFiles.width <= 390);
    await page.close();
  });

  test('at 1280x800 the source pane is at least 60% of the window: a project restored, a 40-character name, a note under the status, comparing', async () => {
    const files = ['first.inp', 'second.inp', 'a-file-with-a-rather-longer-name.inp', 'a-source-file-with-a-forty-char-name.inp'].map((name) => ({
      name, mimeType: 'text/plain', buffer: Buffer.from('; ' + name + '\r\n\tNOP\r\n'),
    }));
    const keeper = await openPage();
    await afterRun(keeper, () => keeper.setInputFiles('#open', files));
    assert.equal(await keeper.evaluate(() => window.varnoske.kept()), 'indexeddb');
    await keeper.close();
    const page = await openPage({ kept: true });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.waitForFunction(() => document.querySelectorAll('#files li').length === 4);
    assert.match(await text(page, '#status'), /is back as it was left/);
    await assertRoom(page, 'restored');
    // The file of the 40-character name shown: its name on the Save button and in the names line.
    await afterRun(page, () => page.click('#files li:nth-child(4) button'));
    assert.equal(await text(page, '#save'), 'Save A-SOURCE-FILE-WITH-A-FORTY-CHAR-NAME.OUT');
    await assertRoom(page, 'a 40-character name');
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    // A note under the status line: the link's.
    await page.click('#share');
    await page.waitForSelector('#link-note:not([hidden])');
    await assertRoom(page, 'the link note');
    // Another tab changes the project: this one says so, and offers its choice.
    const other = await openPage({ kept: true });
    await openBytes(other, Buffer.from('\tNOP\r\n'), 'other.inp');
    await page.waitForSelector('#kept[data-kept="elsewhere"]');
    assert.ok(await page.isVisible('#elsewhere'));
    await other.close();
    await assertRoom(page, 'the link note and the other tab\'s');
    await compareWith(page, 'blink-as-the-program-gives-it.expected');
    assert.ok(await page.isVisible('#comparison'));
    await assertRoom(page, 'comparing, with both notes');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('while comparing, the output starts where the source starts, however long the reference\'s name', async () => {
    const page = await openPage();
    for (const name of ['b.out', 'blink.expected', 'a-reference-with-a-long-name-of-the-program-output.expected']) {
      await compareWith(page, name);
      for (const width of [1024, 1280, 1920]) {
        await page.setViewportSize({ width, height: 800 });
        const [source, output] = [await boxOf(page, '#source'), await boxOf(page, '#output')];
        assert.equal(output.y, source.y, `${name} at ${width} px: the output ${output.y - source.y} px lower`);
        assert.equal(output.height, source.height, `${name} at ${width} px`);
      }
    }
    await page.close();
  });

  test("at a phone's size the header and the controls take under a fifth of the first screen, with traffic.inp or a 25-character name; the panes stand one under the other", async () => {
    const page = await openPage();
    const name25 = 'a-name-of-25-characters.i';
    assert.equal(name25.length, 25);
    // Each size, the file shown, and the share of the height above the source's start.
    for (const [width, height, shown, above] of [[320, 640, 'blink.inp', 3 / 4], [320, 640, 'traffic.inp', 3 / 4],
      [320, 640, name25, 3 / 4], [360, 740, 'traffic.inp', 3 / 4], [390, 844, 'traffic.inp', 1 / 2]]) {
      if (shown === name25) await openBytes(page, Buffer.from('\tNOP\r\n'), name25);
      else if (shown !== 'blink.inp') await chooseExample(page, shown);
      await page.setViewportSize({ width, height });
      const bottom = await page.evaluate(() => document.getElementById('controls').getBoundingClientRect().bottom + window.scrollY);
      assert.ok(bottom < height / 5, `${width}x${height} with ${shown}: the header and the controls end at ${bottom} px`);
      const source = await page.evaluate(() => document.getElementById('source').getBoundingClientRect().top + window.scrollY);
      assert.ok(source < height * above, `${width}x${height}: the source starts at ${source} px`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, `${width}x${height}: nothing beyond the width`);
      const [sourcePane, output, consolePane] = [await boxOf(page, '#source'), await boxOf(page, '#output'), await boxOf(page, '#console')];
      assert.ok(output.y >= sourcePane.y + sourcePane.height, `${width}x${height}: the output below the source`);
      assert.ok(consolePane.y >= output.y + output.height, `${width}x${height}: the console below the output`);
      assert.ok(sourcePane.x + sourcePane.width <= width && output.x + output.width <= width, `${width}x${height}: within the width`);
    }
    await page.close();
  });

  test('every control is a target of at least 24x24 px, on a phone and on a desktop', async () => {
    const page = await openPage();
    // Every kind of control in view: two files, a fault row, a comparison, the
    // panels of search, replace and go to line, and the settings open.
    await afterRun(page, () => page.setInputFiles('#open', [['fault.inp', '; a fault\r\n LD A B\r\n\tNOP\r\n'], ['other.inp', '\tNOP\r\n']]
      .map(([name, bytes]) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(bytes) }))));
    await compareWith(page, 'blink.expected');
    await openPanels(page);
    await page.click('#settings summary');
    for (const [width, height] of [[1280, 800], [390, 844], [320, 640]]) {
      await page.setViewportSize({ width, height });
      // A file input stands hidden behind its label, which is its target.
      const small = await page.$$eval('button, input:not(.file-input), select, summary, a[href], textarea, label.button', (controls) =>
        controls.map((control) => ({ control, box: control.getBoundingClientRect() }))
          .filter(({ control, box }) => box.width > 0 && box.height > 0 && getComputedStyle(control).visibility === 'visible')
          .filter(({ box }) => box.width < 24 || box.height < 24)
          .map(({ control, box }) => `${control.id || control.className || control.textContent}: ${box.width}x${box.height}`));
      assert.deepEqual(small, [], `${width}x${height}`);
      assert.ok(await page.locator('#faults button:visible').count() > 0 && await page.locator('.file-close:visible').count() > 0
        && await page.isVisible('#echo') && await page.isVisible('#font-size')
        && await page.locator('#output .cm-search input[type="checkbox"]').count() > 0, 'the controls measured are in view');
    }
    await page.close();
  });
});
