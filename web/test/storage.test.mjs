// Nothing lost: the source kept in the browser, whatever its storage does.
import { openPage, afterRun, text, outputOf, sourceOf, focusPane, openBytes, typeSource, describe, test, assert, fs,
  latin1, runNative } from './harness.mjs';

describe('nothing lost', () => {
  const keptWhere = (page) => page.evaluate(() => window.varnoske.kept());
  const names = (page) => text(page, '#names');
  async function savedSource(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-source')]);
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
  }
  // Whether closing the page asks first: it is closed, and a question is counted.
  async function closeAsks(page) {
    let asked = false;
    page.once('dialog', (dialog) => {
      asked = dialog.type() === 'beforeunload';
      dialog.accept();
    });
    await page.close({ runBeforeUnload: true });
    await page.waitForEvent('close').catch(() => {});
    return asked;
  }

  test('the source is kept as it changes, restored when the page opens again, and started afresh', async () => {
    const opened = Buffer.from('; motor\r\n\tLD\tA,#1\r\n', 'latin1');
    let page = await openPage();
    await openBytes(page, opened, 'Motor.asm');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('\tNOP'));
    assert.equal(await keptWhere(page), 'indexeddb');
    assert.equal(await closeAsks(page), true, 'edits not saved to a file: closing asks');

    // Opened again: the text, its name, edited (translated as the text), and closing still asks.
    page = await openPage({ kept: true });
    const edited = '; motor\n\tLD\tA,#1\n\tNOP';
    assert.equal(await sourceOf(page), edited);
    assert.equal(await names(page), 'MOTOR.ASM \u2192 MOTOR.OUT');
    assert.equal(await outputOf(page), latin1(runNative(Buffer.from(edited, 'latin1'), 'Motor.asm').output));
    assert.match(await text(page, '#status'), /Motor\.asm/);
    // Saved as the file it came from: its name, its line ends (CR LF).
    const saved = await savedSource(page);
    assert.deepEqual([saved.name, latin1(saved.bytes)], ['Motor.asm', '; motor\r\n\tLD\tA,#1\r\n\tNOP']);
    assert.equal(await keptWhere(page), 'indexeddb');
    // Start afresh: an empty source, unnamed; undo brings the last one back.
    await afterRun(page, () => page.click('#start-afresh'));
    assert.equal(await sourceOf(page), '');
    assert.equal(await names(page), 'OUTPUT.INP \u2192 OUTPUT.OUT');
    await focusPane(page, 'source');
    await afterRun(page, () => page.keyboard.press('Control+z'));
    assert.equal(await sourceOf(page), edited);
    await afterRun(page, () => page.keyboard.press('Control+y'));
    assert.equal(await sourceOf(page), '');
    await keptWhere(page);
    assert.equal(await closeAsks(page), false, 'nothing to lose: closing does not ask');
    page = await openPage({ kept: true });
    assert.equal(await sourceOf(page), '');

    // A file kept unedited comes back as its bytes: its CR line ends translated and saved as they were.
    const crOnly = Buffer.from('; cr only\r\tLD\tA,#2\r\tEND\r', 'latin1');
    await openBytes(page, crOnly, 'cr.inp');
    await keptWhere(page);
    await page.close();
    page = await openPage({ kept: true });
    assert.equal(await outputOf(page), latin1(runNative(crOnly, 'cr.inp').output));
    assert.deepEqual(await savedSource(page), { name: 'cr.inp', bytes: crOnly });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Save source: the bytes as opened, edited text as Latin-1 with the line ends of the file or CR LF', async () => {
    const page = await openPage();
    // Unedited: the bytes as opened, NUL, Ctrl-Z and bytes 0x80-0xFF included.
    const odd = Buffer.concat([Buffer.from('; odd \x00\x1a\xe9\xff\n\tLD\tA,#1\n', 'latin1'), Buffer.from([0x80, 0x0a])]);
    await openBytes(page, odd, 'odd.inp');
    assert.deepEqual(await savedSource(page), { name: 'odd.inp', bytes: odd });
    // Edited: LF line ends as the file had, a character beyond Latin-1 as '?'.
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('\tDATA\t\u2018OK\u2019'));
    assert.deepEqual(latin1((await savedSource(page)).bytes), latin1(odd) + "\tDATA\t?OK?");
    // Typed over the whole: OUTPUT.INP, CR LF.
    await typeSource(page, '\tNOP\n\tEND\n');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; end'));
    assert.deepEqual(await savedSource(page), { name: 'OUTPUT.INP', bytes: Buffer.from('\tNOP\r\n\tEND\r\n; end', 'latin1') });
    await page.close();
  });

  test('a source larger than localStorage holds is kept in IndexedDB and restored', async () => {
    // 50,000 comment lines of 250 characters: 12.6 MB, well past localStorage's 5 MB or so.
    const bytes = Buffer.from((';' + 'x'.repeat(247) + '\r\n').repeat(50000) + '\tLD\tA B\r\n', 'latin1');
    let page = await openPage();
    await openBytes(page, bytes, 'big.inp');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; end'));
    assert.equal(await keptWhere(page), 'indexeddb');
    await page.close();
    page = await openPage({ kept: true });
    const restored = await page.evaluate(() => window.varnoske.source());
    assert.equal(restored, latin1(bytes).replace(/\r\n/g, '\n') + '; end');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Storage that refuses values over a size, as a full one does: IndexedDB
  // over 1 MB, localStorage over 3 MB (its characters).
  const smallStorage = () => {
    const refuse = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (value && ((value.bytes && value.bytes.length > 1e6) || (value.text && value.text.length > 1e6))) refuse();
      return put.call(this, value, key);
    };
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (String(value).length > 3e6) refuse();
      return setItem.call(this, key, value);
    };
  };

  test('where IndexedDB refuses it localStorage keeps it; where neither does, the page says so and keeps the pane', async () => {
    const lines = (n) => (';' + 'y'.repeat(98) + '\n').repeat(n);
    let page = await openPage({ beforeScripts: smallStorage });
    await typeSource(page, lines(20000)); // 2 MB
    assert.equal(await keptWhere(page), 'localstorage');
    assert.match(await text(page, '#kept'), /^Kept in this browser/);
    await page.close();
    page = await openPage({ kept: true, beforeScripts: smallStorage });
    assert.equal(await sourceOf(page), lines(20000));
    // 4 MB: neither takes it. The page says so; the pane keeps it all, and the output follows.
    await typeSource(page, lines(40000));
    assert.equal(await keptWhere(page), 'none');
    assert.match(await text(page, '#kept'),
      /^Not kept: 3\.8 MB is more than this browser allows for this page; the copy kept at \d\d:\d\d is still there\.$/);
    assert.equal((await sourceOf(page)).length, 4e6);
    assert.equal((await outputOf(page)).length, latin1(runNative(Buffer.from(lines(40000), 'latin1'), 'output.inp').output).length);
    // Back under the limits, it is kept again.
    await typeSource(page, '\tNOP\n');
    assert.equal(await keptWhere(page), 'indexeddb');
    assert.match(await text(page, '#kept'), /^Kept in this browser/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Storage that refuses a write, and two pages writing the same project.
  const entryNames = (page) => page.$$eval('#files li', (items) => items.map((item) => item.querySelector('.file-name').textContent));
  const keptNote = (page) => text(page, '#kept');
  // Each store throws the error named in window.refuse (null: none) at a write of the kept project.
  const refusing = (refuse) => ({
    content: `(${(initial) => {
      window.refuse = initial;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.refuse.indexeddb) throw new DOMException('The write was refused.', window.refuse.indexeddb);
        return put.apply(this, args);
      };
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.refuse.localstorage && String(key).startsWith('varnoske.')) {
          throw new DOMException('The write was refused.', window.refuse.localstorage);
        }
        return setItem.call(this, key, value);
      };
    }})(${JSON.stringify(refuse)})`,
  });
  const size = (bytes) => (bytes < 1048576 ? (bytes / 1024).toFixed(1) + ' KB' : (bytes / 1048576).toFixed(1) + ' MB');
  const reasons = {
    QuotaExceededError: (bytes) => size(bytes) + ' is more than this browser allows for this page',
    UnknownError: () => 'this browser refused to keep it (The write was refused)',
  };

  // Where the last good copy is (IndexedDB, or localStorage where IndexedDB
  // refuses everything) × why the next write is refused.
  for (const [where, error] of [['indexeddb', 'QuotaExceededError'], ['indexeddb', 'UnknownError'],
    ['localstorage', 'QuotaExceededError']]) {
    test(`a write refused (${error}) leaves the copy kept in ${where} as it was`, async () => {
      const refuse = { indexeddb: where === 'localstorage' ? 'QuotaExceededError' : null, localstorage: null };
      let page = await openPage({ beforeScripts: refusing(refuse) });
      // The two-file project: two opened, Long.asm of 30,000 bytes shown.
      const opened = Buffer.from((';' + 'z'.repeat(58) + '\r\n').repeat(500), 'latin1');
      const short = Buffer.from('\tNOP\r\n', 'latin1');
      await afterRun(page, () => page.setInputFiles('#open', [['Long.asm', opened], ['Short.asm', short]]
        .map(([name, bytes]) => ({ name, mimeType: 'text/plain', buffer: bytes }))));
      assert.equal(await keptWhere(page), where);
      const keptAt = await keptNote(page);
      assert.equal(keptAt, 'Kept in this browser.');

      // Now both stores refuse: an edit is not kept, and the note says why, how much, and what is kept.
      await page.evaluate((name) => { window.refuse = { indexeddb: name, localstorage: name }; }, error);
      await focusPane(page, 'source');
      await page.keyboard.press('Control+End');
      await afterRun(page, () => page.keyboard.type('; lost'));
      assert.equal(await keptWhere(page), 'none');
      const projectSize = opened.length - 500 + '; lost'.length + short.length; // edited: LF line ends
      const note = await keptNote(page);
      assert.ok(note.startsWith('Not kept: ' + reasons[error](projectSize) + '; the copy kept at '), note);
      assert.match(note, /the copy kept at \d\d:\d\d is still there\.$/);
      assert.ok(!/0\.0 MB/.test(note), note);
      await page.close();

      // Opened again: the two files as last kept, Long.asm unedited.
      page = await openPage({ kept: true });
      assert.deepEqual(await entryNames(page), ['Long.asm', 'Short.asm']);
      assert.equal(await sourceOf(page), latin1(opened).replace(/\r\n/g, '\n'));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('without IndexedDB, localStorage refusing a source past its own limit keeps the copy before', async () => {
    const noDatabase = () => { delete window.indexedDB; };
    const lines = (n, c) => (';' + c.repeat(98) + '\n').repeat(n);
    let page = await openPage({ beforeScripts: noDatabase });
    await typeSource(page, lines(10000, 'k')); // 1 MB
    assert.equal(await keptWhere(page), 'localstorage');
    // 8 MB: past the 5 million characters or so that localStorage holds for a page.
    await typeSource(page, lines(80000, 'x'));
    assert.equal(await keptWhere(page), 'none');
    assert.match(await keptNote(page), new RegExp('^Not kept: ' + size(8e6).replace('.', '\\.')
      + ' is more than this browser allows for this page; the copy kept at \\d\\d:\\d\\d is still there\\.$'));
    await page.close();
    page = await openPage({ kept: true, beforeScripts: noDatabase });
    assert.equal(await sourceOf(page), lines(10000, 'k'));
    await page.close();
  });

  // Two pages of one browser, each adding a file. The second page's write
  // must not drop the first's file without a word: it is told, and keeps
  // its own only when asked. With BroadcastChannel the word comes as soon
  // as the other page writes; without, at the page's own next write.
  for (const channel of [true, false]) {
    test(`two tabs each add a file: the later one is told, and chooses (${channel ? 'with' : 'without'} BroadcastChannel)`, async () => {
      const noChannel = channel ? null : () => { delete window.BroadcastChannel; };
      const earlier = await openPage(); // clears what earlier tests kept, and keeps blink.inp
      assert.equal(await keptWhere(earlier), 'indexeddb');
      await earlier.close();
      // Each tab's untouched example gives way to the file it opens.
      const first = await openPage({ kept: true, beforeScripts: noChannel });
      assert.deepEqual(await entryNames(first), ['blink.inp']);
      const second = await openPage({ kept: true, beforeScripts: noChannel });
      assert.deepEqual(await entryNames(second), ['blink.inp']);
      const one = Buffer.from('; one\r\n\tNOP\r\n', 'latin1');
      const two = Buffer.from('; two\r\n\tNOP\r\n', 'latin1');
      await openBytes(first, one, 'one.inp');
      assert.equal(await keptWhere(first), 'indexeddb');
      if (channel) await second.waitForSelector('#kept[data-kept="elsewhere"]');
      else assert.notEqual(await second.$eval('#kept', (kept) => kept.dataset.kept), 'elsewhere');
      await openBytes(second, two, 'two.inp');
      assert.equal(await keptWhere(second), 'elsewhere');
      assert.equal(await keptNote(second), 'This project was changed in another tab: reload it, or keep yours.');
      assert.equal(await second.isVisible('#elsewhere'), true);
      assert.equal(await first.isVisible('#elsewhere'), false);

      // A third page sees the first's files: the second wrote nothing over them.
      const third = await openPage({ kept: true });
      assert.deepEqual(await entryNames(third), ['one.inp']);
      await third.close();

      // Keep yours: the second's files are kept, and the first is told in its turn, at once or when it writes.
      await second.click('#keep-mine');
      assert.equal(await keptWhere(second), 'indexeddb');
      assert.equal(await second.isVisible('#elsewhere'), false);
      if (channel) await first.waitForSelector('#kept[data-kept="elsewhere"]');
      await focusPane(first, 'source');
      await afterRun(first, () => first.keyboard.type('; mine'));
      assert.equal(await keptWhere(first), 'elsewhere');
      // Reload it: the first has an edit not saved to a file, so the page asks
      // first; dismissed, nothing changes.
      const asked = [];
      first.on('dialog', (dialog) => {
        asked.push(dialog.type() + ': ' + dialog.message());
        return asked.length === 1 ? dialog.dismiss() : dialog.accept();
      });
      await first.click('#reload-kept');
      assert.equal(asked.length, 1);
      assert.match(asked[0], /^confirm: Reload the project as the other tab left it\? The edits of one\.inp in this tab are not saved/);
      assert.equal(await sourceOf(first), '; mine; one\n\tNOP\n');
      // Accepted: the first now shows the second's files, and the browser asks nothing more as it goes.
      await Promise.all([first.waitForNavigation(), first.click('#reload-kept')]);
      await first.waitForSelector('#output[data-run]');
      assert.equal(asked.length, 2, asked.join(' | '));
      assert.deepEqual(await entryNames(first), ['two.inp']);
      assert.equal(await sourceOf(first), '; two\n\tNOP\n');
      assert.deepEqual([...first.errors, ...second.errors], []);
      await first.close();
      await second.close();
    });
  }
});
