// names.js under plain node, no browser: which characters of a name are
// shown as their numbers, over every code point, and the element that shows
// a name saying the same as its plain text.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { nameElement, showWords, visibleName } from '../src/names.js';

// The characters that would act unseen: controls, format characters, line and
// paragraph separators, lone surrogates; of them the two joiners stay.
const UNSEEN = /^[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Cs}]$/u;
const JOINERS = ['\u200c', '\u200d'];
const numberOf = (c) => 'U+' + c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');

describe('a name shown as plain text', () => {
  const rows = [
    // name, as shown
    ['motor.asm', 'motor.asm'],
    ['evil\u202etxt.inp', 'evilU+202Etxt.inp'],
    ['a\u202db\u202ac\u202c.inp', 'aU+202DbU+202AcU+202C.inp'],
    ['\u2067isolate\u2069\u2066.inp', 'U+2067isolateU+2069U+2066.inp'],
    ['\u200fmarks\u200e\u061c.inp', 'U+200FmarksU+200EU+061C.inp'],
    ['bell\u0007tab\tdel\u007f nul\u0000.inp', 'bellU+0007tabU+0009delU+007F nulU+0000.inp'],
    ['esc\u001b[2J\u0085nel.inp', 'escU+001B[2JU+0085nel.inp'],
    ['line\u2028para\u2029bom\ufeff soft\u00adhyphen', 'lineU+2028paraU+2029bomU+FEFF softU+00ADhyphen'],
    ['tag\u{e0041}\u{e007f}.inp', 'tagU+E0041U+E007F.inp'],
    ['lone \ud800 and \udfff', 'lone U+D800 and U+DFFF'],
    ['\u05e9\u05dc\u05d5\u05dd.inp', '\u05e9\u05dc\u05d5\u05dd.inp'],
    ['motor\u2013v2 \u6d4b\u8bd5 caf\u00e9 \u00a0.asm', 'motor\u2013v2 \u6d4b\u8bd5 caf\u00e9 \u00a0.asm'],
    ['family \u{1f468}\u200d\u{1f469}\u200d\u{1f467}.inp', 'family \u{1f468}\u200d\u{1f469}\u200d\u{1f467}.inp'],
    ['\u0915\u094d\u200c\u0937', '\u0915\u094d\u200c\u0937'],
  ];
  for (const [name, shown] of rows) {
    test(JSON.stringify(name), () => assert.equal(visibleName(name), shown));
  }

  test('every code point is itself, or its number when it would act unseen; the joiners are themselves', () => {
    const wrong = [];
    for (let code = 0; code <= 0x10ffff; ++code) {
      const c = String.fromCodePoint(code);
      const wanted = UNSEEN.test(c) && !JOINERS.includes(c) ? numberOf(c) : c;
      if (visibleName(c) !== wanted && wrong.push(`${numberOf(c)}: ${JSON.stringify(visibleName(c))}`) >= 20) break;
    }
    assert.deepEqual(wrong, []);
  });
});

// Just enough of a document for names.js: elements with a class, a title,
// text and children.
class Element {
  constructor(tag) {
    Object.assign(this, { tag, className: '', title: '', children: [], ownText: '' });
  }

  append(...parts) {
    this.children.push(...parts);
  }

  replaceChildren(...parts) {
    this.children = parts;
  }

  get textContent() {
    return this.ownText + this.children.map((child) => (typeof child === 'string' ? child : child.textContent)).join('');
  }

  set textContent(text) {
    this.ownText = text;
    this.children = [];
  }
}

describe('a name shown as an element', () => {
  test('<bdi class="name">: the plain text, each unseen character a marked <span> of its number, named in its title', () => {
    globalThis.document = { createElement: (tag) => new Element(tag) };
    try {
      for (const name of ['motor.asm', 'evil\u202etxt.inp', 'esc\u001b[2J\u0085\u0085nel', '\u200f', 'family \u{1f468}\u200d\u{1f469}.inp',
        'lone \ud800', '']) {
        const element = nameElement(name);
        assert.deepEqual([element.tag, element.className], ['bdi', 'name'], name);
        assert.equal(element.textContent, visibleName(name), name);
        const marks = element.children.filter((child) => typeof child !== 'string');
        const unseen = Array.from(name).filter((c) => UNSEEN.test(c) && !JOINERS.includes(c));
        assert.deepEqual(marks.map((mark) => [mark.tag, mark.className, mark.textContent]),
          unseen.map((c) => ['span', 'unseen', numberOf(c)]), name);
        for (const mark of marks) assert.match(mark.title, new RegExp(`${mark.textContent.replace('+', '\\+')}, which would not be seen`));
      }
      // Words with names among them: text as given, each name as its element.
      const note = new Element('p');
      note.append('old words');
      showWords(note, 'Opened ', { name: 'evil\u202etxt.inp' }, ' from a shared link.');
      assert.equal(note.textContent, 'Opened evilU+202Etxt.inp from a shared link.');
      assert.deepEqual(note.children.map((child) => (typeof child === 'string' ? 'text' : child.tag)), ['text', 'bdi', 'text']);
    } finally {
      delete globalThis.document;
    }
  });
});
