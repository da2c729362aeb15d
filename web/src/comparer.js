// The comparison's own thread: the reference and the output, as numbered
// lines, and their comparison (linediff.js), so that a comparison of any
// size never holds up the page. The page tells it the reference (its
// bytes) and each change of the output (the lines a change replaced), each
// with a generation, the page's count of what it told; it answers the
// newest generation only. A comparison under way stops every SLICE_MS to
// read what came meanwhile, and it is dropped when something newer came;
// it tells its progress every PROGRESS_MS.
//
// Messages in: { kind: 'reference', generation, bytes, output } (output:
// the output's text, lines ending in LF), { kind: 'output', generation,
// from, to, text } (the output's lines [from, to) replaced by those of
// text; to null for all), { kind: 'stop', generation }. Out: { kind:
// 'progress', generation, done, of } and { kind: 'counted', generation,
// count, stretches } (linediff.js's, the reference on side a).
import { lineNumbering, lineEdits, workExpected, linesOfBytes } from './linediff.js';

const SLICE_MS = 40;
const PROGRESS_MS = 200; // how often the progress is told
let numbering = null;  // line numbers by text, since the reference came
let reference = null;  // the reference's lines as numbers
let output = null;     // the output's lines as numbers
let wanted = 0;        // the generation to answer; 0 for none
let running = false;   // compare() is under way

// A pause that lets the messages come in: a message to itself, which no
// timer's minimum delay holds back.
const channel = new MessageChannel();
const pause = () => new Promise((resume) => {
  channel.port1.onmessage = resume;
  channel.port2.postMessage(null);
});

// The output's lines [from, to) replaced (to null: all of them): a new
// array, so that a comparison under way keeps its own.
function replaceOutput(from, to, text) {
  const lines = numbering.number(text.split('\n'));
  if (to === null) return lines;
  const next = new Int32Array(output.length - (to - from) + lines.length);
  next.set(output.subarray(0, from));
  next.set(lines, from);
  next.set(output.subarray(to), from + lines.length);
  return next;
}

// Compares until the newest generation is answered, or none is wanted.
async function compare() {
  running = true;
  while (wanted !== 0) {
    const asked = wanted;
    const edits = lineEdits(reference, output, numbering.distinctLines);
    const of = workExpected(reference.length, output.length);
    let done = 0, slice = performance.now(), told = slice, step;
    while (!(step = edits.next()).done) {
      done += step.value;
      if (performance.now() - slice < SLICE_MS) continue;
      if (slice - told >= PROGRESS_MS) {
        postMessage({ kind: 'progress', generation: asked, done, of });
        told = slice;
      }
      await pause();
      slice = performance.now();
      if (wanted !== asked) break;
    }
    if (wanted !== asked) continue;
    const { count, stretches } = step.value;
    postMessage({ kind: 'counted', generation: asked, count, stretches }, [stretches.buffer]);
    wanted = 0;
  }
  running = false;
}

self.onmessage = ({ data }) => {
  if (data.kind === 'reference') {
    numbering = lineNumbering();
    reference = numbering.number(linesOfBytes(data.bytes).all());
    output = numbering.number(data.output.split('\n'));
  } else if (data.kind === 'output') {
    output = replaceOutput(data.from, data.to, data.text);
  }
  wanted = data.kind === 'stop' ? 0 : data.generation;
  if (!running && wanted !== 0) compare();
};
