// Links to share a source: written, read, checked and refused.
import { context, openPage, afterRun, text, outputOf, sourceOf, consoleOf, focusPane, openBytes, typeSource, describe,
  test, assert, crypto, fs, path, zlib, pathToFileURL, root, pagePath, latin1, exampleBytes, runNative, unzip } from './harness.mjs';

describe('a link to share', () => {
  // A page opened at a link; kept: with what an earlier page kept, else afresh.
  async function openLink(link, { kept = false } = {}) {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    if (!kept) {
      await page.addInitScript(() => {
        if (sessionStorage.getItem('cleared')) return;
        sessionStorage.setItem('cleared', '1');
        localStorage.clear();
        indexedDB.deleteDatabase('varnoske');
      });
    }
    await page.goto(link);
    await page.waitForSelector('#output[data-run]');
    await page.evaluate(() => window.varnoske.translated());
    return page;
  }
  // A link as the page writes one, made here: form, flags, name, bytes, deflated, base64url.
  const linkOf = (bytes, name, { form = 1, flags = 0 } = {}) => {
    const label = Buffer.from(name, 'utf8');
    const plain = Buffer.concat([Buffer.from([form, flags, label.length]), label, Buffer.from(bytes)]);
    return pathToFileURL(pagePath).href + '#share=' + zlib.deflateRawSync(plain).toString('base64url');
  };
  const filesOf = (page) => page.evaluate(() => window.varnoske.files());
  const note = (page) => page.$eval('#link-note', (element) => (element.hidden ? '' : element.textContent));

  test('a link opened in a fresh page gives the same source, its name and /D', async () => {
    let page = await openPage();
    await openBytes(page, exampleBytes('traffic.inp'), 'Lights.inp');
    await focusPane(page, 'source');
    await page.keyboard.press('Control+End');
    await afterRun(page, () => page.keyboard.type('; shared \u00e9'));
    await afterRun(page, () => page.check('#echo'));
    const source = await sourceOf(page);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#share');
    await page.waitForFunction(() => /clipboard/.test(document.getElementById('link-note').textContent));
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, await page.evaluate(() => window.varnoske.shareLink()));
    assert.ok(link.startsWith(pathToFileURL(pagePath).href + '#share='), link.slice(0, 80));
    await page.close();

    page = await openLink(link);
    assert.equal(await sourceOf(page), source);
    assert.equal(await page.isChecked('#echo'), true);
    assert.deepEqual((await filesOf(page)).map((file) => file.name), ['Lights.inp']);
    const native = runNative(Buffer.from(source, 'latin1'), 'Lights.inp', true);
    assert.equal(await consoleOf(page), native.console);
    assert.equal(await outputOf(page), latin1(native.output));
    assert.match(await note(page), /Opened Lights\.inp from a shared link/);
    // The fragment is taken out of the address: a reload does not open it again.
    assert.equal(await page.evaluate(() => location.hash), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link opened where files are kept adds its source to the list and opens it', async () => {
    let page = await openPage();
    await openBytes(page, exampleBytes('traffic.inp'), 'traffic.inp');
    await page.evaluate(() => window.varnoske.kept());
    await page.close();
    page = await openLink(linkOf(Buffer.from('\tLD\tA,#1\r\n\tNOP\r\n', 'latin1'), 'tiny.inp'), { kept: true });
    await page.waitForFunction(() => window.varnoske.files().every((file) => file.lines !== null));
    assert.deepEqual((await filesOf(page)).map((file) => file.name), ['traffic.inp', 'tiny.inp']);
    assert.equal(await sourceOf(page), '\tLD\tA,#1\n\tNOP\n');
    assert.equal(await page.isChecked('#echo'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a cut, altered or hostile link loads nothing and says why; a name is shown as text only', async () => {
    const good = linkOf(exampleBytes('traffic.inp'), 'traffic.inp');
    const [base, data] = good.split('#share=');
    const bomb = Buffer.concat([Buffer.from([1, 0, 5]), Buffer.from('b.inp'), Buffer.alloc(5 * 1024 * 1024, 0x20)]);
    const cases = [
      ['cut', base + '#share=' + data.slice(0, data.length >> 1), /ends too soon|does not inflate/],
      ['not base64url', base + '#share=' + data.slice(0, 20) + '!*' + data.slice(22), /not base64url/],
      ['empty', base + '#share=', /not base64url/],
      ['another form', linkOf(exampleBytes('traffic.inp'), 'x.inp', { form: 2 }), /not of a form/],
      ['unknown flags', linkOf(exampleBytes('traffic.inp'), 'x.inp', { flags: 6 }), /not of a form/],
      ['not deflated', base + '#share=' + Buffer.from('plain text, not deflated at all').toString('base64url'), /does not inflate|ends too soon/],
      ['past 4 MB', base + '#share=' + zlib.deflateRawSync(bomb).toString('base64url'), /would hold more than 4 MB, the most a link may hold\./],
    ];
    for (const [what, link, reason] of cases) {
      const page = await openLink(link);
      assert.match(await note(page), /^This link holds no source the page can open: /, what);
      assert.match(await note(page), reason, what);
      // The page goes on as it was: its example, alone in the list.
      assert.deepEqual((await filesOf(page)).map((file) => file.name), ['blink.inp'], what);
      assert.equal(await outputOf(page), latin1(fs.readFileSync(path.join(root, 'examples', 'blink.expected'))), what);
      assert.deepEqual(page.errors, [], what);
      await page.close();
    }
    // Markup in the name stays text: in the list, the names and the note.
    const name = '<img src=x onerror="window.hit=1">.inp';
    const page = await openLink(linkOf(Buffer.from('\tNOP\r\n', 'latin1'), name));
    assert.equal(await page.$eval('#files .file-name', (element) => element.textContent), name);
    assert.match(await note(page), /Opened <img src=x onerror="window\.hit=1">\.inp from a shared link/);
    assert.equal(await page.$$eval('img', (images) => images.length), 0);
    assert.equal(await page.evaluate(() => window.hit), undefined);
    assert.deepEqual(page.errors, []);
    await page.close();
    // A name that is a path stays one file's name in Save all's ZIP.
    const pathPage = await openLink(linkOf(Buffer.from('\tNOP\r\n', 'latin1'), '../..\\evil.inp'));
    const [download] = await Promise.all([pathPage.waitForEvent('download'), pathPage.click('#save-all')]);
    assert.deepEqual(Object.keys(unzip(fs.readFileSync(await download.path()))), ['_.._EVIL.OUT']);
    await pathPage.close();
  });

  test('a source whose link would pass 64 KB: the page says so and offers Save source', async () => {
    const page = await openPage();
    // Bytes that deflate hardly shrinks: 100 KB of a comment of SHA-256 digits in hex.
    const noise = Array.from({ length: 1600 }, (_, i) => crypto.createHash('sha256').update(String(i)).digest('hex')).join('');
    await openBytes(page, Buffer.from(';' + noise + '\r\n', 'latin1'), 'big.inp');
    assert.equal(await page.evaluate(() => window.varnoske.shareLink() === null), true);
    await page.click('#share');
    assert.match(await note(page), /longer than 64 KB.*Save source/);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'save-source');
    // A small source gives a link within the limit.
    await typeSource(page, '\tNOP\n');
    const link = await page.evaluate(() => window.varnoske.shareLink());
    assert.ok(link.length < 200, String(link.length));
    await page.close();
  });

  // Links of form 2, the form the page writes: a first byte of 0x16, what
  // the link holds (flags, name length, name, bytes) deflated, then its
  // length and CRC-32, little-endian. length and check: as written, else
  // those of what it holds.
  const LINK_FORM = 0x16;
  const heldOf = (bytes, name, flags = 0) => {
    const label = Buffer.from(name, 'utf8');
    return Buffer.concat([Buffer.from([flags, label.length]), label, Buffer.from(bytes)]);
  };
  const checkedLink = (held, { length = held.length, check = zlib.crc32(held), deflated = zlib.deflateRawSync(held) } = {}) => {
    const trailer = Buffer.alloc(8);
    trailer.writeUInt32LE(length, 0);
    trailer.writeUInt32LE(check, 4);
    return pathToFileURL(pagePath).href + '#share=' + Buffer.concat([Buffer.from([LINK_FORM]), deflated, trailer]).toString('base64url');
  };
  // Opens a fragment in a page already open (as a link followed within the
  // page would be): the note it gives, the names of the list, and the
  // source and name shown then.
  const follow = (page, fragment) => page.evaluate(async (hash) => {
    const shown = document.getElementById('link-note');
    shown.hidden = true;
    location.hash = hash;
    while (shown.hidden) await new Promise((settle) => setTimeout(settle, 5));
    return { note: shown.textContent, files: window.varnoske.files().map((file) => file.name), source: window.varnoske.source() };
  }, fragment);
  const fragmentOf = (link) => link.slice(link.indexOf('#'));

  test('a link the page writes carries the length and the CRC-32 of what it holds', async () => {
    const page = await openPage();
    const bytes = exampleBytes('traffic.inp');
    await openBytes(page, bytes, 'Ampel\u2013\u05d0.inp');
    await afterRun(page, () => page.check('#echo'));
    const link = Buffer.from((await page.evaluate(() => window.varnoske.shareLink())).split('#share=')[1], 'base64url');
    assert.equal(link[0], LINK_FORM);
    const held = zlib.inflateRawSync(link.subarray(1, link.length - 8));
    assert.deepEqual(held, heldOf(bytes, 'Ampel\u2013\u05d0.inp', 1));
    assert.equal(link.readUInt32LE(link.length - 8), held.length);
    assert.equal(link.readUInt32LE(link.length - 4), zlib.crc32(held));
    await page.close();
  });

  test('a link altered by one character anywhere, cut or added to is refused and loads nothing, or opens the same source', async () => {
    const bytes = Buffer.from('\tLD\tA,#1\r\n\tNOP\r\n', 'latin1');
    const name = 'tiny.inp';
    const held = heldOf(bytes, name);
    const good = checkedLink(held);
    const page = await openLink(good);
    assert.deepEqual((await filesOf(page)).map((file) => file.name), [name]);
    const text = await sourceOf(page);
    const data = good.split('#share=')[1];
    const raw = Buffer.from(data, 'base64url');
    // raw with the byte at `at` (from the end when negative) changed by xor.
    const flip = (at, xor) => {
      const copy = Buffer.from(raw);
      copy[(at + copy.length) % copy.length] ^= xor;
      return '#share=' + copy.toString('base64url');
    };
    const withHeld = (changed) => fragmentOf(checkedLink(changed, { length: held.length, check: zlib.crc32(held) }));
    const changedAt = (at, value) => {
      const copy = Buffer.from(held);
      copy[at] = value;
      return copy;
    };
    const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
    const other = (c, step) => alphabet[(alphabet.indexOf(c) + step) % 64];
    const cases = [
      // Each part of the link: its form byte, the data, the length, the check, its last character.
      ['form byte: another form', flip(0, 0x08)],
      ['form byte: a deflate stream (form 1)', flip(0, 0x04)],
      ['data: first byte', flip(1, 0x01)],
      ['data: middle', flip(raw.length >> 1, 0x10)],
      ['data: last byte', flip(-9, 0x80)],
      ['length: one more', flip(-8, 0x01)],
      ['length: top byte', flip(-5, 0x01)],
      ['check: low bit', flip(-4, 0x01)],
      ['check: top bit', flip(-1, 0x80)],
      ['end: last character', '#share=' + data.slice(0, -1) + other(data.at(-1), 1)],
      // What it holds changed under the length and check it had: /D, the name's length, the name, the bytes.
      ['held: flags', withHeld(changedAt(0, 1))],
      ['held: name length', withHeld(changedAt(1, name.length - 1))],
      ['held: name', withHeld(changedAt(2, 'T'.charCodeAt(0)))],
      ['held: a byte of the source', withHeld(changedAt(held.length - 3, 'Q'.charCodeAt(0)))],
      ['held: a byte more', fragmentOf(checkedLink(Buffer.concat([held, Buffer.from(' ')]), { length: held.length, check: zlib.crc32(held) }))],
      ['held: a byte less, its length told as it now is', fragmentOf(checkedLink(held.subarray(0, -1), { check: zlib.crc32(held) }))],
      ['held: the bytes of a longer source deflated in its place', fragmentOf(checkedLink(held, { deflated: zlib.deflateRawSync(Buffer.concat([held, held])) }))],
    ];
    for (const cut of [1, 2, 3, 4, 8, 11, 12, data.length >> 1, data.length - 2]) cases.push(['cut by ' + cut, '#share=' + data.slice(0, -cut)]);
    for (const added of ['A', 'AA', 'AAA', 'AAAA', 'xyz', '%20', '&x=1', data.slice(-11), data.slice(-12), '0'.repeat(40)]) {
      cases.push(['added ' + added, '#share=' + data + added]);
    }
    // Every character of the link changed to two others.
    for (let i = 0; i < data.length; ++i) {
      for (const step of [1, 33]) cases.push(['character ' + i + ' +' + step, '#share=' + data.slice(0, i) + other(data[i], step) + data.slice(i + 1)]);
    }
    for (const [what, fragment] of cases) {
      const before = (await filesOf(page)).map((file) => file.name);
      const found = await follow(page, fragment);
      if (found.files.length === before.length) {
        assert.match(found.note, /^This link holds no source the page can open: .*\. Nothing was loaded\.$/, what);
        assert.equal(found.source, text, what);
      } else {
        // Opened: then it is the very source, its name and /D, with the note of a checked link.
        assert.deepEqual([found.files.length, found.files.at(-1), found.source], [before.length + 1, name, text], what);
        assert.equal(found.note, 'Opened ' + name + ' from a shared link.', what);
        assert.equal(await page.isChecked('#echo'), false, what);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link of form 1 still opens, with a note that it carries no check', async () => {
    const bytes = exampleBytes('traffic.inp');
    const page = await openLink(linkOf(bytes, 'old.inp', { flags: 1 }));
    assert.equal(await sourceOf(page), latin1(bytes).replace(/\r\n/g, '\n'));
    assert.equal(await outputOf(page), latin1(runNative(bytes, 'old.inp', true).output));
    assert.equal(await note(page), 'Opened old.inp from a shared link of the older form, which carries no check: what it holds may have been altered.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link that holds more than 4 MB is refused; one of 4 MB opens, read off the page\'s thread (goal lines)', async () => {
    const LIMIT = 4 * 1024 * 1024;
    const unit = exampleBytes('traffic.inp');
    const sourceOfSize = (size) => Buffer.concat(Array.from({ length: Math.ceil(size / unit.length) }, () => unit)).subarray(0, size);
    const name = 'big.inp';
    const over = sourceOfSize(LIMIT - 1 - name.length);
    const page = await openPage();
    for (const [what, fragment] of [
      ['form 2, a byte over', fragmentOf(checkedLink(heldOf(over, name)))],
      ['form 2, telling a byte less than it holds', fragmentOf(checkedLink(heldOf(over, name), { length: LIMIT }))],
      ['form 1, over', fragmentOf(linkOf(over, name))],
    ]) {
      const found = await follow(page, fragment);
      assert.match(found.note, /^This link holds no source the page can open: (it says that it holds 4,194,305 bytes, more than 4 MB, the most a link may hold|it would hold more than 4 MB, the most a link may hold|.*its length does not match what it holds\))\. Nothing was loaded\.$/, what);
      assert.deepEqual(found.files, ['blink.inp'], what);
    }
    // Opened up to the limit, each with the longest task on the page's thread from the link's arrival until its
    // note, and until translated.
    for (const size of [256 * 1024, 1024 * 1024, LIMIT]) {
      const bytes = sourceOfSize(size - 2 - name.length);
      const figures = await page.evaluate(async (hash) => {
        const tasks = [];
        new PerformanceObserver((list) => tasks.push(...list.getEntries())).observe({ type: 'longtask' });
        const shown = document.getElementById('link-note');
        shown.hidden = true;
        const start = performance.now();
        location.hash = hash;
        while (shown.hidden) await new Promise((settle) => setTimeout(settle, 5));
        const opened = performance.now();
        await window.varnoske.translated();
        await new Promise((settle) => setTimeout(settle, 100)); // the observer's last entries
        const done = performance.now() - 100;
        const longest = (until) => Math.max(0, ...tasks.filter((task) => task.startTime < until).map((task) => task.duration));
        return { opened: opened - start, done: done - start, whileOpening: longest(opened), untilTranslated: longest(done), note: shown.textContent };
      }, fragmentOf(checkedLink(heldOf(bytes, name))));
      assert.equal(figures.note, 'Opened big.inp from a shared link.');
      assert.equal(await sourceOf(page), latin1(bytes).replace(/\r\n/g, '\n'));
      const label = size / 1048576 >= 1 ? size / 1048576 + ' MB' : size / 1024 + ' KB';
      console.log(`goal: a link of ${label} shown in ${figures.opened.toFixed(0)} ms, its longest task on the page's thread ${figures.whileOpening.toFixed(0)} ms (under 200 ms); `
        + `translated ${figures.done.toFixed(0)} ms after it came, the longest task until then ${figures.untilTranslated.toFixed(0)} ms`);
    }
    await page.close();
  });

  test('a name, from a link or a file, is shown isolated from the words around it, its unseen characters as their numbers', async () => {
    const rows = [
      // name, as the list and the note show it
      ['evil\u202etxt.inp', 'evilU+202Etxt.inp'],
      ['a\u202db\u202ac\u202c.inp', 'aU+202DbU+202AcU+202C.inp'],
      ['\u2067isolate\u2069\u2066.inp', 'U+2067isolateU+2069U+2066.inp'],
      ['\u200fmarks\u200e\u061c.inp', 'U+200FmarksU+200EU+061C.inp'],
      ['bell\u0007tab\tdel\u007f.inp', 'bellU+0007tabU+0009delU+007F.inp'],
      ['esc\u001b[2J\u0085nel.inp', 'escU+001B[2JU+0085nel.inp'],
      ['line\u2028para\u2029bom\ufeff.inp', 'lineU+2028paraU+2029bomU+FEFF.inp'],
      ['\u05e9\u05dc\u05d5\u05dd.inp', '\u05e9\u05dc\u05d5\u05dd.inp'],
      ['motor\u2013v2 \u6d4b\u8bd5.asm', 'motor\u2013v2 \u6d4b\u8bd5.asm'],
      ['family \u{1f468}\u200d\u{1f469}\u200d\u{1f467}.inp', 'family \u{1f468}\u200d\u{1f469}\u200d\u{1f467}.inp'],
    ];
    const UNSEEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/u;
    // The names shown in an element: the text of each <bdi>, and whether all are isolated; the element's whole text.
    const shownIn = (page, selector) => page.$eval(selector, (element) => {
      const names = Array.from(element.querySelectorAll('bdi.name'));
      return { names: names.map((name) => name.textContent), isolated: names.every((name) => getComputedStyle(name).unicodeBidi === 'isolate'), text: element.textContent };
    });
    const page = await openPage();
    for (const [name, shown] of rows) {
      await follow(page, fragmentOf(checkedLink(heldOf(Buffer.from('\tNOP\r\n'), name))));
      await page.evaluate(() => window.varnoske.translated());
      for (const selector of ['#files li:last-of-type .file-name', '#link-note']) {
        const found = await shownIn(page, selector);
        assert.deepEqual([found.names, found.isolated], [[shown], true], name + ' in ' + selector);
      }
      assert.match(await text(page, '#link-note'), /^Opened .* from a shared link\.$/, name);
      // The program's names, in the names line and the Save button: isolated, nothing unseen.
      for (const selector of ['#names', '#save']) {
        const found = await shownIn(page, selector);
        assert.ok(found.names.length > 0 && found.isolated, name + ' in ' + selector);
        const without = found.names.map((text) => text.replace(/\u200d/g, ''));
        assert.ok(!without.some((text) => UNSEEN.test(text)), name + ' in ' + selector + ': ' + JSON.stringify(found.text));
      }
    }
    // The words after a reversing name read as written: "from" left of "link" in the note.
    await follow(page, fragmentOf(checkedLink(heldOf(Buffer.from('\tNOP\r\n'), 'evil\u202etxt.inp'))));
    const order = await page.$eval('#link-note', (element) => {
      const after = element.lastChild;
      const at = (offset) => {
        const range = document.createRange();
        range.setStart(after, offset);
        range.setEnd(after, offset + 1);
        return range.getBoundingClientRect().left;
      };
      return { text: after.textContent, from: at(after.textContent.indexOf('from')), link: at(after.textContent.indexOf('link')) };
    });
    assert.equal(order.text, ' from a shared link.');
    assert.ok(order.from < order.link, JSON.stringify(order));
    // The status line names the source kept from before the same way.
    await page.evaluate(() => window.varnoske.kept());
    const again = await openPage({ kept: true });
    const status = await shownIn(again, '#status');
    assert.deepEqual([status.names, status.isolated], [['evilU+202Etxt.inp'], true]);
    assert.match(status.text, /^The source evilU\+202Etxt\.inp is back as it was left/);
    assert.deepEqual([page.errors, again.errors], [[], []]);
    await again.close();
    await page.close();
  });
});
