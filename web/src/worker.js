// The translator's own thread: a Web Worker that the page makes from the
// script it carries (the emscripten module, then this), so that typing
// never waits for a translation. It answers each request with one plain
// object: what translate() gives, the output also as text, a warning for each line whose text holds a character
// with no Latin-1 byte, the source line of each output line, and the
// changes that bring the output and console panes from what they hold to
// the new text, so that the page's thread does no more than show them. The first message it sends says that it
// is ready, with the translator's fault table.
import { startTranslator, translate, onProgress } from './translator.js';
import { latin1, bytesOf, countLineEnds, foreignCharacters, unicodeName, sourceLineCount } from './bytes.js';
import { readLink } from './share.js';

// The warning of a line holding characters that have no Latin-1 byte, as
// the program's warnings are: { line, kind, text }.
function foreignWarning({ line, codes }) {
  const names = codes.map(unicodeName).join(', ');
  // A character beyond U+FFFF is two UTF-16 units, each a '?'.
  const wide = codes.some((code) => code > 0xffff);
  const as = codes.length === 1 ? 'translated as ' + (wide ? '??' : '?')
    : wide ? 'translated as ' + codes.map((code) => (code > 0xffff ? '??' : '?')).join(', ') : 'each translated as ?';
  return { line, kind: 'no-latin-1', text: names + (codes.length === 1 ? ' has' : ' have') + ' no Latin-1 byte: ' + as };
}

// The least change that turns old into text, in the positions of an editor
// holding old, where a CR LF is one position: { from, to, insert }, or null
// when they are the same.
function changeFrom(old, text) {
  let start = 0;
  const shorter = Math.min(old.length, text.length);
  while (start < shorter && old.charCodeAt(start) === text.charCodeAt(start)) ++start;
  if (start === old.length && start === text.length) return null;
  let end = 0;
  while (end < shorter - start && old.charCodeAt(old.length - 1 - end) === text.charCodeAt(text.length - 1 - end)) ++end;
  // Never between the CR and the LF of a line end.
  if (start > 0 && old[start - 1] === '\r') --start;
  if (end > 0 && old[old.length - end] === '\n') --end;
  const position = (offset) => {
    let breaks = 0;
    for (let i = old.indexOf('\r\n'); i !== -1 && i < offset; i = old.indexOf('\r\n', i + 2)) ++breaks;
    return offset - breaks;
  };
  return { from: position(start), to: position(old.length - end), insert: text.slice(start, text.length - end) };
}

// What the page's output and console panes hold, and what the last answer
// would have them hold: each answer tells the change from what they hold.
let panesHold = { output: '', console: '' };
let lastAnswered = panesHold;

// The source line of each output line (from 1; 0: the header), from the
// map of a run.
function sourceLinesOf(map, outputLines) {
  const sourceOf = new Int32Array(outputLines + 2);
  for (let i = 0, n = map.length >> 1; i < n; ++i) sourceOf.fill(i + 1, map[2 * i], map[2 * i] + map[2 * i + 1]);
  return sourceOf;
}

// A run of the source shown tells the page how far it is, as the program's
// stars do, once it has taken a second, then every quarter of a second:
// { kind: 'progress', version, done, of }, in lines; and once all are
// translated, while the answer is made ready.
const PROGRESS_AFTER_MS = 1000;
const PROGRESS_EVERY_MS = 250;
function tellProgress(version, bytes) {
  let of = -1; // counted only for a run that takes long enough to tell
  let next = performance.now() + PROGRESS_AFTER_MS;
  onProgress((done) => {
    const now = performance.now();
    if (now < next) return;
    next = now + PROGRESS_EVERY_MS;
    if (of < 0) of = sourceLineCount(latin1(bytes));
    postMessage({ kind: 'progress', version, done, of });
  });
}

// A request: { version, name, echo } with the source as bytes (an opened
// file) or as text (one byte a character); shown: whether the page showed
// the last answer. A request of a file not shown (background: its id) is
// answered with its output and counts only, and leaves the panes' text as
// the answers tell it.
function answer({ version, name, echo, bytes, text, shown, background }) {
  if (background !== undefined) {
    const foreign = text === undefined ? 0 : foreignCharacters(text).length;
    const run = translate(bytes || bytesOf(text), name, echo);
    postMessage({
      kind: 'background', background, output: run.output, outputName: run.outputName, lineCount: run.lineCount,
      errorCount: run.errorCount, warningCount: run.warnings.length + foreign,
    }, [run.output.buffer]);
    return;
  }
  if (shown) panesHold = lastAnswered;
  const started = performance.now();
  const foreign = text === undefined ? [] : foreignCharacters(text);
  const source = bytes || bytesOf(text);
  tellProgress(version, source);
  const run = translate(source, name, echo);
  onProgress(null);
  postMessage({ kind: 'progress', version, done: run.lineCount, of: run.lineCount });
  const translated = performance.now();
  const outputText = latin1(run.output);
  // After the program's warnings of a line, those of its characters.
  const warnings = run.warnings.concat(foreign.map(foreignWarning)).sort((a, b) => a.line - b.line);
  const outputLines = countLineEnds(outputText);
  const sourceOf = sourceLinesOf(run.map, outputLines);
  // The output pane holds the text without its last line end.
  lastAnswered = { output: outputText.endsWith('\r\n') ? outputText.slice(0, -2) : outputText, console: run.console };
  postMessage({
    ...run, kind: 'result', version, warnings, outputText, outputLines, sourceOf,
    foreignLines: foreign.length,
    // ms: the run with its faults and warnings read, then the rest of the answer made
    timing: { translate: translated - started, prepare: performance.now() - translated },
    outputChange: changeFrom(panesHold.output, lastAnswered.output), consoleChange: changeFrom(panesHold.console, lastAnswered.console),
  }, [run.output.buffer, run.map.buffer, sourceOf.buffer]);
}

// A shared link to read ({ kind: 'link', id, hash }): inflated and checked
// here, so that a large one never holds up the page; answered with what
// readLink finds, the source's bytes handed over.
function answerLink({ id, hash }) {
  const found = readLink(hash);
  postMessage({ kind: 'link', id, found }, found.source ? [found.source.bytes.buffer] : []);
}

self.onmessage = ({ data }) => (data.kind === 'link' ? answerLink(data) : answer(data));

startTranslator(self.createVarnoske).then(
  ({ faults }) => postMessage({ kind: 'ready', faults }),
  (error) => postMessage({ kind: 'failed', error: String(error) }));
