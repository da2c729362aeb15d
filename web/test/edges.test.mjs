// The edges users met: renames, the names saved, Copy output on a stale output, files kept across a reload, the stand-in example, the bar's keys.
import { context, openPage, afterRun, text, sourceOf, focusPane, chooseExample, typeSource, savedFile, describe, test,
  assert, execFileSync, fs, os, path, generator, latin1, exampleBytes, runNative, unzip } from './harness.mjs';

// The edges users met, each at the size it was found: a rename onto a taken
// name, the name a download gets, Copy output on a stale output and without
// the Clipboard API, a file opened just before a reload, the example nobody
// touched, and the counts the status line gives.
describe('the edges users met', () => {
  const entryNames = (page) => page.$$eval('#files li', (items) => items.map((item) => item.querySelector('.file-name').textContent));
  // Each entry's number among those of its name, and its output's name in Save all when numbered.
  const twins = (page) => page.$$eval('#files li', (items) => items.map((item) =>
    [item.querySelector('.file-twin'), item.querySelector('.file-zip')].map((part) => (part ? part.textContent.trim() : ''))));
  const asFile = (name, bytes) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });
  const allTranslated = (page) => page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
  // Answers the page's questions in turn (a text: accepted with it; null:
  // dismissed); what was asked, and stop() to answer no more.
  function answering(page, answers) {
    const asked = [];
    const answer = (dialog) => {
      asked.push(dialog.message());
      const given = answers.shift();
      return given === null || given === undefined ? dialog.dismiss() : dialog.accept(given);
    };
    page.on('dialog', answer);
    return { asked, stop: () => page.off('dialog', answer) };
  }
  function generatedBytes(lines) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-gen-'));
    execFileSync(generator, [String(lines), path.join(dir, 'gen.inp')]);
    const bytes = fs.readFileSync(path.join(dir, 'gen.inp'));
    fs.rmSync(dir, { recursive: true, force: true });
    return bytes;
  }

  test('a rename onto a name another entry has is refused and asked again; a double click renames as F2 does', async () => {
    const page = await openPage();
    const sources = { 'a.inp': '; a\r\n\tNOP\r\n', 'b.inp': '; b\r\n\tLD\tA,#1\r\n' };
    await afterRun(page, () => page.setInputFiles('#open', Object.entries(sources).map(([name, bytes]) => asFile(name, bytes))));
    await allTranslated(page);
    assert.deepEqual(await entryNames(page), ['a.inp', 'b.inp']);
    // A double click on a.inp, answered with b.inp, then B.INP (the same
    // name but for its case), then c.inp.
    const dialogs = answering(page, ['b.inp', 'B.INP', 'c.inp']);
    await afterRun(page, () => page.dblclick('#files li:nth-child(1) button'));
    dialogs.stop();
    assert.deepEqual(dialogs.asked, ['A new name for a.inp:',
      'b.inp is the name of another file of the list. Another name for a.inp:',
      'b.inp is the name of another file of the list. Another name for a.inp:']);
    assert.deepEqual([await entryNames(page), await twins(page)], [['c.inp', 'b.inp'], [['', ''], ['', '']]]);
    assert.equal(await text(page, '#names'), 'C.INP \u2192 C.OUT');
    // F2 on c.inp, answered b.inp, then Cancel: nothing changes, and the status says why.
    await page.focus('#files li:nth-child(1) button');
    const cancelled = answering(page, ['b.inp', null]);
    await page.keyboard.press('F2');
    await page.waitForFunction(() => /^Not renamed/.test(document.getElementById('status').textContent));
    cancelled.stop();
    assert.equal(cancelled.asked.length, 2);
    assert.equal(await text(page, '#status'), 'Not renamed: b.inp is the name of another file of the list.');
    assert.deepEqual(await entryNames(page), ['c.inp', 'b.inp']);
    // Another name whose output's name b.inp's has (B.OUT): allowed, and
    // b.inp, named first, keeps B.OUT in Save all; the renamed file's is numbered.
    const other = answering(page, ['b.asm']);
    await afterRun(page, () => page.dblclick('#files li:nth-child(1) button'));
    other.stop();
    assert.deepEqual([await entryNames(page), await twins(page)], [['b.asm', 'b.inp'], [['', 'in Save all: B-2.OUT'], ['', '']]]);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-all')]);
    const entries = unzip(fs.readFileSync(await download.path()));
    assert.deepEqual(entries['B.OUT'], runNative(Buffer.from(sources['b.inp'], 'latin1'), 'b.inp').output);
    assert.deepEqual(entries['B-2.OUT'], runNative(Buffer.from(sources['a.inp'], 'latin1'), 'b.asm').output);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the Save button shows the name the browser saves, the program\'s own beside it', async () => {
    const page = await openPage();
    for (const [given, program, saved] of [['../up.inp', '../UP.OUT', '_UP.OUT'], ['sub/dir.inp', 'SUB/DIR.OUT', 'SUB_DIR.OUT'],
      ['..\\..\\evil.inp', '..\\..\\EVIL.OUT', '_.._EVIL.OUT'], ['~ tilde .inp', '~ TILDE .OUT', 'TILDE .OUT']]) {
      const dialogs = answering(page, [given]);
      await afterRun(page, () => page.dblclick('#files li:nth-child(1) button'));
      dialogs.stop();
      assert.equal(await text(page, '#names'), given.replace(/[a-z]/g, (c) => c.toUpperCase()) + ' \u2192 ' + program, given);
      assert.equal(await text(page, '#save'), 'Save ' + saved, given);
      assert.equal((await savedFile(page)).name, saved, given);
    }
    await page.close();
  });

  test('Copy output on a stale output copies the output of the source as it stands, once it is shown', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await openPage();
    await page.evaluate(() => navigator.clipboard.writeText('the old text'));
    await page.evaluate(() => {
      window.said = [];
      const status = document.getElementById('status');
      new MutationObserver(() => window.said.push(status.textContent)).observe(status, { childList: true, characterData: true, subtree: true });
    });
    const bytes = generatedBytes(200000);
    await page.setInputFiles('#open', asFile('stale.inp', bytes));
    await page.waitForSelector('#output-pane[aria-busy="true"]');
    await page.click('#copy');
    assert.equal(await page.getAttribute('#copy', 'aria-disabled'), 'false', 'the browser can wait: Copy output is not disabled');
    await page.evaluate(() => window.varnoske.translated());
    await page.waitForFunction(() => /clipboard|did not/.test(document.getElementById('status').textContent), null, { timeout: 60000 });
    const output = latin1(runNative(bytes, 'stale.inp').output);
    const lines = await page.evaluate((n) => new Intl.NumberFormat().format(n), output.split('\r\n').length - 1);
    assert.equal(await text(page, '#status'), `The output (${lines} lines) is on the clipboard.`);
    assert.ok((await page.evaluate(() => window.said)).includes('Copy output waits for the translation: it copies the output once it is shown.'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), output);
    await context.clearPermissions();
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('without the Clipboard API (a page over plain http) Copy output copies all the same, or says to press again', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const reader = await openPage(); // reads the clipboard, with the API
    await reader.evaluate(() => navigator.clipboard.writeText('the old text'));
    const page = await openPage({ beforeScripts: () => { Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined }); } });
    assert.equal(await page.evaluate(() => typeof navigator.clipboard), 'undefined');
    await chooseExample(page, 'traffic.inp');
    const expected = latin1(runNative(exampleBytes('traffic.inp'), 'traffic.inp').output);
    await page.click('#copy');
    await page.waitForFunction(() => /clipboard|did not/.test(document.getElementById('status').textContent));
    assert.equal(await text(page, '#status'), `The output (${expected.split('\r\n').length - 1} lines) is on the clipboard.`);
    await reader.bringToFront();
    assert.equal(await reader.evaluate(() => navigator.clipboard.readText()), expected);
    // Stale: the copy command works only at the click, so the page says to
    // press again, and means it. Copy output is pressed as the marks come.
    await page.bringToFront();
    await page.evaluate(() => {
      const pane = document.getElementById('output-pane');
      new MutationObserver((records, observer) => {
        if (pane.getAttribute('aria-busy') !== 'true') return;
        observer.disconnect();
        const copy = document.getElementById('copy');
        copy.click();
        window.whileStale = { disabled: copy.getAttribute('aria-disabled'), status: document.getElementById('status').textContent };
      }).observe(pane, { attributes: true, attributeFilter: ['aria-busy'] });
    });
    await page.setInputFiles('#open', asFile('stale.inp', generatedBytes(100000)));
    await page.waitForFunction(() => window.whileStale);
    assert.deepEqual(await page.evaluate(() => window.whileStale), { disabled: 'true', status:
      'The output shown is out of date, and this browser copies only at once: press Copy output again once the output is shown.' });
    await page.evaluate(() => window.varnoske.translated());
    await reader.bringToFront();
    assert.equal(await reader.evaluate(() => navigator.clipboard.readText()), expected);
    await context.clearPermissions();
    assert.deepEqual(page.errors, []);
    await reader.close();
    await page.close();
  });

  // Reloads the page as a person would; 'asked' when the page asks first
  // (the question then answered: stay), else 'reloaded' once it has.
  async function reloadNow(page) {
    let answer;
    const asked = new Promise((settle) => { answer = (dialog) => { settle('asked'); dialog.dismiss(); }; });
    page.on('dialog', answer);
    const loaded = page.waitForEvent('load', { timeout: 120000 }).then(() => 'reloaded', () => 'never');
    page.evaluate(() => { location.reload(); }).catch(() => {}); // gone with the page it ran in
    const how = await Promise.race([asked, loaded]);
    page.off('dialog', answer);
    return how;
  }

  test('a file opened a moment before a reload is kept, or the page asks first; "Kept" only once it is', async (t) => {
    if (!fs.existsSync(generator)) {
      t.skip(`${generator} is missing`);
      return;
    }
    const earlier = await openPage(); // clears what earlier tests kept, and keeps the example
    assert.equal(await earlier.evaluate(() => window.varnoske.kept()), 'indexeddb');
    await earlier.close();
    const page = await openPage({ kept: true });
    const large = generatedBytes(200000);
    const cases = [['0 ms', 'now.inp', Buffer.from('; now\r\n\tNOP\r\n'), 0], ['150 ms', 'soon.inp', Buffer.from('; soon\r\n\tNOP\r\n'), 150],
      ['while it translates', 'large.inp', large, 0]];
    const expected = [];
    for (const [when, name, bytes, ms] of cases) {
      await page.click('#source .cm-content'); // the person's own act: a page may ask before it goes only after one
      await page.evaluate(() => {
        window.notes = [];
        const kept = document.getElementById('kept');
        new MutationObserver(() => window.notes.push(kept.textContent)).observe(kept, { childList: true, characterData: true, subtree: true });
      });
      await page.setInputFiles('#open', asFile(name, bytes));
      await page.waitForFunction((opened) => window.varnoske.files().some((file) => file.name === opened), name);
      await page.waitForTimeout(ms);
      const notes = await page.evaluate(() => window.notes);
      assert.equal(notes[0], `Keeping ${name} in this browser\u2026`, `${when}: the first word of the note`);
      assert.ok(notes.indexOf('Kept in this browser.') === -1 || notes.indexOf('Kept in this browser.') > 0, when);
      const how = await reloadNow(page);
      if (how === 'asked') {
        assert.equal(await page.evaluate(() => window.varnoske.kept()), 'indexeddb', when);
        assert.equal(await text(page, '#kept'), 'Kept in this browser.', when);
        await page.reload();
      }
      await page.waitForSelector('#output[data-run]');
      expected.push(name);
      assert.deepEqual(await entryNames(page), expected, `${when} (${how})`);
      console.log(`a file opened ${when} before a reload: ${how}`);
    }
    // The large file came back whole, and its counts are written for the reader.
    await page.click('#files li:nth-child(3) button');
    await page.evaluate(() => window.varnoske.translated());
    assert.equal(await sourceOf(page), latin1(large).replace(/\r\n/g, '\n'));
    assert.match(await text(page, '#status'), new RegExp('(^|\\. )' + (200000).toLocaleString('en') + ' source lines, 0 with a fault'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  for (const [what, before, entries] of [
    ['untouched', null, [['blink.inp', ''], ['traffic.inp', '']]],
    ['edited', async (page) => {
      await focusPane(page, 'source');
      await afterRun(page, () => page.keyboard.type('; mine\n'));
    }, [['blink.inp', ''], ['blink.inp', '(2)'], ['traffic.inp', '']]],
    ['replaced by another example', (page) => chooseExample(page, 'traffic.inp'), [['traffic.inp', ''], ['blink.inp', ''], ['traffic.inp', '(2)']]],
  ]) {
    test(`the example the page starts with, ${what}, ${before ? 'stays beside' : 'gives way to'} the files opened`, async () => {
      const page = await openPage();
      if (before) await before(page);
      await afterRun(page, () => page.setInputFiles('#open', [asFile('blink.inp', exampleBytes('blink.inp')), asFile('traffic.inp', exampleBytes('traffic.inp'))]));
      await allTranslated(page);
      assert.deepEqual(await entryNames(page), entries.map(([name]) => name));
      assert.deepEqual((await twins(page)).map(([twin]) => twin), entries.map(([, twin]) => twin));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the status line counts the lines with a warning, not the warnings', async () => {
    const page = await openPage();
    // Line 1 too long as read and cut by its translation: two warnings; line 3 one.
    const source = '\tLD\tA,#1\t;' + 'x'.repeat(300) + '\n\tNOP\n;' + 'y'.repeat(260) + '\n';
    await typeSource(page, source);
    const { diagnostics } = runNative(Buffer.from(source, 'latin1'), 'output.inp');
    const warnings = Array.from(diagnostics.matchAll(/^[^\n]*?:(\d+): warning: /gm), ([, line]) => Number(line));
    assert.deepEqual(warnings, [1, 1, 3]);
    assert.match(await text(page, '#status'), /^3 source lines, 0 with a fault, 2 with a warning; translated in/);
    await page.close();
  });

  test('the bar over the console and the faults: a 24 px target; Home and End take it to its ends', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    const bar = await page.locator('#reports-size').boundingBox();
    assert.ok(bar.height >= 24, `the bar is ${bar.height} px high`);
    const consoleHeight = async () => (await page.locator('#console-pane').boundingBox()).height;
    await page.focus('#reports-size');
    await page.keyboard.press('End');
    const most = await consoleHeight();
    const panes = await page.locator('#source-pane').boundingBox();
    assert.ok(panes.height <= 200, `End: the console and the faults at their most, the panes ${panes.height} px`);
    await page.keyboard.press('ArrowDown');
    assert.ok(await consoleHeight() < most, 'an arrow moves it back');
    await page.keyboard.press('Home');
    assert.ok(Math.abs(await consoleHeight() - 48) <= 1, `Home: the console and the faults at their least, ${await consoleHeight()} px`);
    assert.equal(await page.getAttribute('#reports-size', 'aria-valuenow'), String(Math.round(100 * 48 / (await page.locator('#panes').boundingBox()).height)));
    await page.close();
  });
});
