// share.js under plain node, no browser: links written and read back, the
// form read with node's own zlib, every alteration of a link refused or
// harmless, and the 4 MB that a link may hold.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { crc32, INFLATED_LIMIT, isShared, linkOf, readLink } from '../src/share.js';

const BASE = 'file:///page/varnoske.html';
const fragmentOf = (link) => link.slice(link.indexOf('#'));
const read = (link) => readLink(fragmentOf(link));
const traffic = new Uint8Array(fs.readFileSync(new URL('../../examples/traffic.inp', import.meta.url)));

// What a link holds: flags (bit 0: /D), the name's length in UTF-8, the name, the bytes.
const heldOf = (bytes, name, flags = 0) => {
  const label = Buffer.from(name, 'utf8');
  return Buffer.concat([Buffer.from([flags, label.length]), label, Buffer.from(bytes)]);
};
// A link of form 2 made here with node's zlib: 0x16, what it holds deflated,
// its length and CRC-32; length and check as given, else those of what it holds.
const checkedLink = (held, { length = held.length, check = zlib.crc32(held), first = 0x16 } = {}) => {
  const trailer = Buffer.alloc(8);
  trailer.writeUInt32LE(length, 0);
  trailer.writeUInt32LE(check, 4);
  return BASE + '#share=' + Buffer.concat([Buffer.from([first]), zlib.deflateRawSync(held), trailer]).toString('base64url');
};
// A link of form 1, the older form: the form, 1, then what it holds, deflated; no check.
const uncheckedLink = (held, form = 1) => BASE + '#share=' + zlib.deflateRawSync(Buffer.concat([Buffer.from([form]), held])).toString('base64url');

describe('a link to share', () => {
  const sources = [
    ['an empty source', new Uint8Array(0), 'empty.inp', false],
    ['traffic.inp with /D', traffic, 'traffic.inp', true],
    ['every byte, 0x00 to 0xFF', Uint8Array.from({ length: 256 }, (_, i) => i), 'bytes.bin', false],
    ['1 MB that deflate cannot shrink', new Uint8Array(crypto.randomBytes(1 << 20)), 'noise.inp', false],
    ['a name beyond Latin-1', traffic, 'Ampel\u2013\u05d0 \u{1f6a6}.inp', false],
    ['no name', traffic, '', true],
  ];

  for (const [what, bytes, name, echo] of sources) {
    test(`${what}: read back as the same bytes, name and /D, its form as node's zlib reads it`, () => {
      const link = linkOf({ bytes, name, echo }, BASE + '#an-older-fragment');
      assert.ok(link.startsWith(BASE + '#share='), link.slice(0, 60));
      assert.ok(isShared(fragmentOf(link)));
      assert.deepEqual(read(link), { source: { name, echo, bytes }, checked: true });
      // The form: 0x16, what it holds deflated, its length and CRC-32 little-endian.
      const raw = Buffer.from(link.split('#share=')[1], 'base64url');
      assert.equal(raw[0], 0x16);
      const held = zlib.inflateRawSync(raw.subarray(1, raw.length - 8));
      assert.deepEqual(held, heldOf(bytes, name, echo ? 1 : 0));
      assert.equal(raw.readUInt32LE(raw.length - 8), held.length);
      assert.equal(raw.readUInt32LE(raw.length - 4), zlib.crc32(held));
    });
  }

  test('a link made by node\'s zlib, of either form, opens; only form 2 is checked', () => {
    const held = heldOf(traffic, 'traffic.inp', 1);
    const source = { name: 'traffic.inp', echo: true, bytes: traffic };
    assert.deepEqual(read(checkedLink(held)), { source, checked: true });
    assert.deepEqual(read(uncheckedLink(held)), { source, checked: false });
  });

  test('a name longer than 255 bytes of UTF-8 is cut to whole characters', () => {
    for (const character of ['x', '\u00e9', '\u6d4b', '\u{1f600}']) {
      const name = character.repeat(300);
      const { source } = read(linkOf({ bytes: traffic, name, echo: false }, BASE));
      const size = Buffer.byteLength(character);
      assert.equal(source.name, character.repeat(Math.floor(255 / size)), `${character}: ${source.name.length} characters`);
      assert.deepEqual(source.bytes, traffic);
    }
  });

  test('crc32 is the CRC-32 of ZIP and PNG', () => {
    assert.equal(crc32(new TextEncoder().encode('123456789')), 0xcbf43926);
    assert.equal(crc32(new Uint8Array(0)), 0);
    for (const length of [1, 7, 255, 4096, 100003]) {
      const bytes = new Uint8Array(crypto.randomBytes(length));
      assert.equal(crc32(bytes), zlib.crc32(bytes), `${length} bytes`);
    }
  });
});

describe('a link altered, cut or added to', () => {
  const name = 'tiny.inp';
  const bytes = Buffer.from('\tLD\tA,#1\r\n\tNOP\r\n', 'latin1');
  const good = linkOf({ bytes: new Uint8Array(bytes), name, echo: false }, BASE);
  const data = good.split('#share=')[1];
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  // Refused, with a reason and no source; or opened as the very source it held.
  const refusedOrSame = (fragment, what) => {
    const found = readLink(fragment);
    if (found.reason !== undefined) {
      assert.equal(found.source, undefined, what);
      assert.match(found.reason, /^it /, what);
      return 'refused';
    }
    assert.deepEqual(found, { source: { name, echo: false, bytes: new Uint8Array(bytes) }, checked: true }, what);
    return 'opened';
  };

  test('each character changed to each other one: refused, or the same source', () => {
    const seen = { refused: 0, opened: 0 };
    for (let i = 0; i < data.length; ++i) {
      for (const c of alphabet.replace(data[i], '')) {
        seen[refusedOrSame('#share=' + data.slice(0, i) + c + data.slice(i + 1), `character ${i} as ${c}`)]++;
      }
    }
    assert.ok(seen.refused > 0.99 * data.length * 63, JSON.stringify(seen));
  });

  test('cut at any length, or added to: refused, or the same source', () => {
    for (let length = 0; length < data.length; ++length) {
      assert.equal(refusedOrSame('#share=' + data.slice(0, length), `cut to ${length}`), 'refused', `cut to ${length}`);
    }
    for (const added of ['A', 'AA', 'AAA', 'AAAA', 'xyz', data.slice(-11), data.slice(-12), data, '0'.repeat(40)]) {
      refusedOrSame('#share=' + data + added, `added ${added}`);
    }
  });

  test('what it holds changed under the length and check it had', () => {
    const held = heldOf(bytes, name);
    const changed = (at, value) => {
      const copy = Buffer.from(held);
      copy[at] = value;
      return copy;
    };
    const claims = { length: held.length, check: zlib.crc32(held) };
    for (const [what, other] of [['/D', changed(0, 1)], ['the name\'s length', changed(1, name.length - 1)],
      ['the name', changed(2, 0x54)], ['a byte of the source', changed(held.length - 3, 0x51)],
      ['a byte more', Buffer.concat([held, Buffer.from(' ')])], ['a byte less', held.subarray(0, -1)]]) {
      assert.match(readLink(fragmentOf(checkedLink(other, claims))).reason, /^it is not as it was written: it was altered, cut or added to/, what);
    }
  });
});

describe('links that hold no source', () => {
  const held = heldOf(traffic, 'traffic.inp');
  const cases = [
    ['not base64url', '#share=abc!def', /^it is not base64url text$/],
    ['empty', '#share=', /^it is not base64url text$/],
    ['one character', '#share=A', /^it is not base64url text$/],
    ['flags unknown to the page', fragmentOf(checkedLink(heldOf(traffic, 'x.inp', 2))), /^it is not of a form this page writes$/],
    ['another form of the reserved block type', fragmentOf(checkedLink(held, { first: 0x1e })), /^it is not of a form this page writes$/],
    ['form 1 of another form number', fragmentOf(uncheckedLink(held, 2)), /^it is not of a form this page writes$/],
    ['a name cut short', fragmentOf(checkedLink(Buffer.from([0, 40, 0x61, 0x62]))), /^its name is cut$/],
    ['a name that is not UTF-8', fragmentOf(checkedLink(Buffer.from([0, 2, 0xff, 0xfe, 0x09]))), /^its name is not UTF-8 text$/],
    ['too short to hold a source', '#share=' + Buffer.from([0x16, 1, 2]).toString('base64url'), /too short to hold a source/],
    ['a length more than its data can hold', fragmentOf(checkedLink(held, { length: 1e7 })), /holds more than its data can/],
    ['not deflated', '#share=' + Buffer.from('plain text, not deflated at all').toString('base64url'), /does not inflate|ends too soon/],
  ];
  for (const [what, fragment, reason] of cases) {
    test(what, () => {
      const found = readLink(fragment);
      assert.equal(found.source, undefined);
      assert.match(found.reason, reason);
    });
  }

  test('a fragment of another kind is no shared source', () => {
    for (const fragment of ['', '#', '#shared=x', '#SHARE=x', '#x#share=y']) assert.equal(isShared(fragment), false, fragment);
  });
});

describe('what a link may hold: 4 MB', () => {
  const name = 'big.inp';
  // A source whose link holds exactly `size` bytes (flags, the name's length,
  // the name, the source): traffic.inp over and over, which deflate shrinks
  // as it does a real source.
  const sourceHolding = (size) => {
    const bytes = new Uint8Array(size - 2 - name.length);
    for (let at = 0; at < bytes.length; at += traffic.length) bytes.set(traffic.subarray(0, bytes.length - at), at);
    return bytes;
  };

  test('4 MB opens; a byte more is refused, whatever the link says it holds', () => {
    const opened = read(linkOf({ bytes: sourceHolding(INFLATED_LIMIT), name, echo: false }, BASE));
    assert.equal(opened.source?.bytes.length, INFLATED_LIMIT - 2 - name.length);
    const over = heldOf(sourceHolding(INFLATED_LIMIT + 1), name);
    assert.match(read(checkedLink(over)).reason, /says that it holds 4,194,305 bytes, more than 4 MB, the most a link may hold/);
    assert.match(read(checkedLink(over, { length: INFLATED_LIMIT })).reason, /its length does not match what it holds/);
    assert.match(read(uncheckedLink(over)).reason, /^it would hold more than 4 MB, the most a link may hold$/);
  });

  test('a link of form 1 that would inflate to 64 MB is refused', () => {
    const bomb = zlib.deflateRawSync(Buffer.concat([Buffer.from([1, 0, 5]), Buffer.from('b.inp'), Buffer.alloc(64 << 20, 0x20)]));
    assert.match(readLink('#share=' + bomb.toString('base64url')).reason, /^it would hold more than 4 MB, the most a link may hold$/);
  });
});
