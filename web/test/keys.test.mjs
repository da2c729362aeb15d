// The keyboard, the keys dialog and the settings.
import { openPage, afterRun, text, sourceOf, focusPane, focusedPane, typeSource, cssColours, withFault, describe, test,
  assert, fs, path, root, latin1, exampleBytes } from './harness.mjs';

describe('keyboard and labels', () => {
  test('Tab types a TAB in the source; after Esc it moves on', async () => {
    const page = await openPage();
    await typeSource(page, '');
    await focusPane(page, 'source');
    await page.keyboard.type('X:');
    await page.keyboard.press('Tab');
    await page.keyboard.type('LD');
    await page.keyboard.press('Tab');
    await page.keyboard.type('A,@HL');
    assert.equal(await sourceOf(page), 'X:\tLD\tA,@HL');
    await page.waitForFunction(() => /^X:\tMOVE\t\{HL\},A\r\n/m.test(window.varnoske.output()));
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
});

describe('keys and settings', () => {
  test('Keys and F1 open one dialog of the keys by pane; Esc closes it and the focus goes back', async () => {
    const page = await openPage();
    assert.equal(await page.isVisible('#keys-dialog'), false);
    await page.click('#keys');
    assert.ok(await page.isVisible('#keys-dialog'));
    const headings = await page.$$eval('#keys-dialog h3', (all) => all.map((h) => h.textContent));
    assert.deepEqual(headings, ['Anywhere on the page', 'TLCS-42 source', 'CALM output', 'Faults']);
    for (const key of ['F1', 'F7', 'F8', 'Ctrl+Alt+G', 'Ctrl+Z', 'Ctrl+D', 'Home']) {
      assert.ok((await text(page, '#keys-dialog')).replace(/\s*\+\s*/g, '+').includes(key), key);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#keys-dialog'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');

    await focusPane(page, 'source');
    await page.keyboard.press('F1');
    assert.ok(await page.isVisible('#keys-dialog'));
    assert.equal(await sourceOf(page), latin1(exampleBytes('blink.inp')).replace(/\r\n/g, '\n'));
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#keys-dialog'), false);
    assert.equal(await focusedPane(page), 'source');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the keys dialog lists the keymap table place by place, row for row, its keys as key caps', async () => {
    const { KEY_PLACES, KEYMAP, rowLabel, wordParts } = await import('../src/keymap.js');
    const plain = (words) => wordParts(words).map(([, part]) => part).join('');
    const page = await openPage();
    await page.click('#keys');
    const shown = await page.$$eval('#keys-dialog section', (sections) => sections.map((section) => ({
      title: section.querySelector('h3').textContent,
      named: section.getAttribute('aria-labelledby') === section.querySelector('h3').id,
      rows: Array.from(section.querySelectorAll('dt'), (dt) => [dt.textContent, dt.nextElementSibling.textContent]),
      caps: Array.from(section.querySelectorAll('dt kbd'), (kbd) => kbd.textContent),
    })));
    assert.deepEqual(shown.map(({ title, named, rows }) => ({ title, named, rows })), KEY_PLACES.map((place) => ({
      title: place.title, named: true,
      rows: KEYMAP.filter((row) => row.in.includes(place.id)).map((row) => [plain(rowLabel(row)), plain(row.does)]),
    })));
    assert.deepEqual(shown[0].caps.slice(0, 3), ['F1', 'F7', 'Shift']);
    assert.ok(shown[2].caps.includes('Page Down') && shown[1].caps.includes('Ctrl'), 'caps of several words, Mod as Ctrl');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the page\'s own keys act wherever the focus is: F1, F8 and Ctrl+S from a list, a button, the settings', async () => {
    const page = await openPage();
    await typeSource(page, withFault);
    const places = [
      ['the example list', () => page.focus('#example')],
      ['a file of the list', () => page.focus('#files li button')],
      ['the text size', async () => { await page.click('#settings summary'); await page.focus('#font-size'); }],
      ['the bar', () => page.focus('#reports-size')],
    ];
    for (const [place, focus] of places) {
      await focus();
      await page.keyboard.press('F1');
      assert.ok(await page.isVisible('#keys-dialog'), place + ': F1');
      await page.keyboard.press('Escape');
      assert.equal(await page.isVisible('#keys-dialog'), false, place);
      await focus();
      await page.keyboard.press('F8');
      // The faulty line said, and the caret in the source (read without asking whether the window has the focus).
      assert.deepEqual(await page.evaluate(() => [document.getElementById('announcement').textContent.split(':')[0],
        document.getElementById('source').contains(document.activeElement)]), ['Line 2', true], place + ': F8 to the faulty line');
      await focus();
      const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Control+s')]);
      assert.equal(download.suggestedFilename(), 'OUTPUT.INP', place + ': Ctrl+S');
      await page.evaluate(() => { if (document.getElementById('settings').open) document.querySelector('#settings summary').click(); });
      await focusPane(page, 'source');
      await page.keyboard.press('Control+Home');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('each size and width the settings list is what it says: every choice takes the panes to it', async () => {
    const page = await openPage();
    await page.click('#settings summary');
    const choices = (id) => page.$$eval(`#${id} option`, (options) => options.map((option) => [option.value, option.textContent]));
    const sizes = await choices('font-size');
    const widths = await choices('tab-width');
    assert.ok(sizes.length > 1 && widths.length > 1, 'choices to make');
    assert.deepEqual(await choices('theme'), [['system', 'system'], ['light', 'light'], ['dark', 'dark']]);
    for (const [value, words] of sizes) {
      await page.selectOption('#font-size', value);
      assert.equal(words, value + ' px');
      assert.equal(await page.$eval('#source .cm-scroller', (s) => getComputedStyle(s).fontSize), value + 'px', words);
    }
    for (const [value, words] of widths) {
      await page.selectOption('#tab-width', value);
      assert.equal(words, value);
      assert.equal(await page.$eval('#output .cm-content', (c) => getComputedStyle(c).tabSize), value, words);
    }
    // Kept, a choice comes back; a value stored that the list lacks is taken as unset.
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('varnoske-settings')));
    assert.deepEqual([kept.fontSize, kept.tabWidth], [Number(sizes.at(-1)[0]), Number(widths.at(-1)[0])]);
    await page.evaluate(() => localStorage.setItem('varnoske-settings', JSON.stringify({ fontSize: 15, tabWidth: 4, theme: 'blue' })));
    const again = await openPage({ kept: true });
    assert.deepEqual(await again.evaluate(() => ['theme', 'font-size', 'tab-width'].map((id) => document.getElementById(id).value)),
      ['system', '13', '4']);
    assert.equal(await again.$eval('#source .cm-scroller', (s) => getComputedStyle(s).fontSize), '13px');
    assert.deepEqual([...page.errors, ...again.errors], []);
    await again.close();
    await page.close();
  });

  test('the TAB width chosen holds in every file of the list, those opened after it and those shown before', async () => {
    const page = await openPage();
    const tabSize = () => page.$eval('#source .cm-content', (c) => getComputedStyle(c).tabSize);
    await page.click('#settings summary');
    await page.selectOption('#tab-width', '4');
    assert.equal(await tabSize(), '4');
    await page.click('#settings summary');
    await afterRun(page, () => page.setInputFiles('#open', ['traffic.inp', 'blink.inp'].map((name) =>
      ({ name, mimeType: 'text/plain', buffer: exampleBytes(name) }))));
    assert.equal(await tabSize(), '4', 'a file opened after the choice');
    await afterRun(page, () => page.click('#files li:nth-child(2) button'));
    assert.equal(await tabSize(), '4', 'another file opened after the choice, shown');
    await page.click('#settings summary');
    await page.selectOption('#tab-width', '2');
    await page.click('#settings summary');
    await afterRun(page, () => page.click('#files li:nth-child(1) button'));
    assert.equal(await tabSize(), '2', 'a file shown before the choice');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the theme, the text size and the TAB width are kept across a reload', async () => {
    const page = await openPage();
    await page.emulateMedia({ colorScheme: 'light' });
    const ground = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const light = await ground();
    assert.equal(await page.$eval('#theme', (s) => s.value), 'system');
    assert.equal(await page.$eval('#tab-width', (s) => s.value), '8');
    assert.equal(await page.$eval('#source .cm-content', (c) => getComputedStyle(c).tabSize), '8');

    await page.click('#settings summary');
    await page.selectOption('#theme', 'dark');
    const dark = await ground();
    assert.notEqual(dark, light);
    // The dark chosen here is the system's dark.
    const names = ['bg', 'panel', 'ink', 'muted', 'accent', 'fault', 'code-bg', 'lit', 'tint-0', 'tk-mnemonic', 'focus', 'deleted'];
    const chosen = await cssColours(page, names);
    await page.selectOption('#theme', 'system');
    await page.emulateMedia({ colorScheme: 'dark' });
    assert.deepEqual(await cssColours(page, names), chosen);
    assert.equal(await ground(), dark);
    await page.selectOption('#theme', 'light');
    assert.equal(await ground(), light);
    await page.emulateMedia({ colorScheme: 'light' });
    await page.selectOption('#theme', 'dark');
    await page.selectOption('#font-size', '18');
    await page.selectOption('#tab-width', '4');
    assert.equal(await page.$eval('#source .cm-scroller', (s) => getComputedStyle(s).fontSize), '18px');
    assert.equal(await page.$eval('#source .cm-content', (c) => getComputedStyle(c).tabSize), '4');

    // A reload (the source kept), and Start afresh, leave them.
    const again = await openPage({ kept: true });
    await again.emulateMedia({ colorScheme: 'light' });
    await again.click('#start-afresh');
    await again.reload();
    await again.waitForSelector('#output[data-run]');
    assert.equal(await again.$eval('#theme', (s) => s.value), 'dark');
    assert.equal(await again.evaluate(() => getComputedStyle(document.body).backgroundColor), dark);
    assert.equal(await again.$eval('#font-size', (s) => s.value), '18');
    assert.equal(await again.$eval('#output .cm-scroller', (s) => getComputedStyle(s).fontSize), '18px');
    for (const pane of ['source', 'output', 'console']) {
      assert.equal(await again.$eval(`#${pane} .cm-content`, (c) => getComputedStyle(c).tabSize), '4', pane);
    }
    assert.deepEqual(again.errors, []);
    await again.close();
    await page.close();
  });

  test('axe-core finds no violation with the file list, the keys dialog and a comparison shown, in light and in dark', async () => {
    const page = await openPage();
    await page.evaluate(fs.readFileSync(path.join(root, 'web', 'test', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8'));
    const violations = () => page.evaluate(async () => (await window.axe.run(document)).violations.map((v) =>
      `${v.id}: ${v.nodes.map((n) => n.target.join(' ') + ' ' + n.failureSummary).join('; ')}`));
    // Three files in the list, each with its Close button; the one shown is blink.inp.
    await page.setInputFiles('#open', [['blink.inp', 'blink.inp'], ['traffic.inp', 'traffic.inp'], ['again.inp', 'blink.inp']]
      .map(([name, example]) => ({ name, mimeType: 'text/plain', buffer: exampleBytes(example) })));
    await page.waitForFunction(() => window.varnoske.files().length === 3 && window.varnoske.files().every((file) => file.lines !== null));
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await page.locator('#files .file-close').count(), 3);
    const lines = latin1(exampleBytes('blink.expected')).split('\r\n');
    lines[1] = '; an earlier conversion';
    await page.setInputFiles('#reference', { name: 'old.out', mimeType: 'text/plain', buffer: Buffer.from(lines.join('\r\n')) });
    await page.waitForFunction(() => window.varnoske.differences() === 1);
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      assert.deepEqual(await violations(), [], `${scheme}, a comparison shown`);
      await page.click('#settings summary');
      assert.deepEqual(await violations(), [], `${scheme}, the settings open`);
      await page.click('#settings summary');
      await page.click('#keys');
      assert.deepEqual(await violations(), [], `${scheme}, the keys shown`);
      await page.keyboard.press('Escape');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
