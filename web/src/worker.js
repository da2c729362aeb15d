// The translator's own thread: a Web Worker that the page makes from the
// script it carries (the emscripten module, then this), so that typing
// never waits for a translation. It answers each request with one plain
// object: what translate() gives, the output also as text, the meanings of
// the fault codes met, and a warning for each line whose text holds a
// character with no Latin-1 byte. The first message it sends says that it
// is ready, with the vocabularies the panes colour.
import { startTranslator, translate, meaningOf, vocabulary } from './translator.js';
import { latin1, bytesOf, countLineEnds, foreignCharacters, unicodeName } from './bytes.js';

// The warning of a line holding characters that have no Latin-1 byte.
function foreignWarning({ line, codes }) {
  const names = codes.map(unicodeName).join(', ');
  // A character beyond U+FFFF is two UTF-16 units, each a '?'.
  const wide = codes.some((code) => code > 0xffff);
  const as = codes.length === 1 ? 'translated as ' + (wide ? '??' : '?')
    : wide ? 'translated as ' + codes.map((code) => (code > 0xffff ? '??' : '?')).join(', ') : 'each translated as ?';
  return { line, text: names + (codes.length === 1 ? ' has' : ' have') + ' no Latin-1 byte: ' + as };
}

// A request: { version, name, echo } with the source as bytes (an opened
// file) or as text (one byte a character).
function answer({ version, name, echo, bytes, text }) {
  const foreign = text === undefined ? [] : foreignCharacters(text);
  const run = translate(bytes || bytesOf(text), name, echo);
  const codes = new Set();
  for (let i = 2; i < run.faults.length; i += 3) codes.add(run.faults[i]);
  const meanings = {};
  for (const code of codes) meanings[code] = meaningOf(code);
  const outputText = latin1(run.output);
  // After the program's warnings of a line, those of its characters.
  const warnings = run.warnings.concat(foreign.map(foreignWarning)).sort((a, b) => a.line - b.line);
  postMessage({
    ...run, kind: 'result', version, warnings, meanings, outputText,
    outputLines: countLineEnds(outputText), foreignLines: foreign.length,
  }, [run.output.buffer, run.faults.buffer, run.map.buffer]);
}

self.onmessage = ({ data }) => answer(data);

startTranslator().then(
  () => postMessage({ kind: 'ready', vocabulary: vocabulary() }),
  (error) => postMessage({ kind: 'failed', error: String(error) }));
