// The bridge to the translator: the program's own code compiled to
// WebAssembly (web_entry.cpp), started once. A run takes the source's bytes
// and a name and gives back what `varnoske NAME.EXT NAME.OUT` would: the
// output file, the console, the faults, the warnings (lines cut for their
// length), and for each source line the output lines it gave. The translator
// also tells the words of its faults and warnings and its vocabularies, which
// the panes colour. This runs on the translator's own thread (worker.js),
// where the emscripten module's script stands first.
import { latin1 } from './bytes.js';

let engine = null;

// Starts the translator (createVarnoske, the emscripten module's script before this one).
export async function startTranslator() {
  engine = await self.createVarnoske();
}

// tell(lines) hears the progress of each run that follows, as often as the
// console gets a star (every 100 lines); null: nobody.
export function onProgress(tell) {
  engine.onProgress = tell;
}

function copyBytes(pointer, size) {
  return engine.HEAPU8.slice(pointer, pointer + size);
}

// The text the translator last put at vk_text.
const lastText = () => latin1(copyBytes(engine._vk_text(), engine._vk_text_size()));

// The kinds of warning, by the translator's number.
const WARNING_KINDS = { 1: 'long-line', 2: 'cut-line' };

// The faults of the last run, { line, column, code } each, in order.
function readFaults(count) {
  const numbers = new Int32Array(engine.HEAPU8.buffer, engine._vk_faults(), count * 3);
  return Array.from({ length: count },
    (_, i) => ({ line: numbers[3 * i], column: numbers[3 * i + 1], code: numbers[3 * i + 2] }));
}

// The warnings of the last run, { line, kind, text } each, in order: text
// in the program's words, as standard error gives them behind "warning: ".
function readWarnings() {
  const count = engine._vk_warning_count();
  const warnings = [];
  for (let i = 0; i < count; ++i) {
    engine._vk_warning_words(i);
    const numbers = new Int32Array(engine.HEAPU8.buffer, engine._vk_warnings() + 8 * i, 2);
    warnings.push({ line: numbers[0], kind: WARNING_KINDS[numbers[1]], text: lastText() });
  }
  return warnings;
}

// One run over bytes (a Uint8Array) named name; echo: the /D option.
export function translate(bytes, name, echo) {
  // Each room first: making it may grow the memory, and with it HEAPU8.
  const sourceRoom = engine._vk_source_room(bytes.length);
  engine.HEAPU8.set(bytes, sourceRoom);
  const nameBytes = Uint8Array.from(name, (c) => c.charCodeAt(0) & 0xff);
  const nameRoom = engine._vk_name_room(nameBytes.length);
  engine.HEAPU8.set(nameBytes, nameRoom);
  const faultCount = engine._vk_translate(echo ? 1 : 0);
  const inputName = latin1(copyBytes(engine._vk_input_name(), engine._vk_input_name_size()));
  const lineCount = engine._vk_line_count();
  return {
    output: copyBytes(engine._vk_output(), engine._vk_output_size()),
    outputName: latin1(copyBytes(engine._vk_output_name(), engine._vk_output_name_size())),
    inputName,
    console: latin1(copyBytes(engine._vk_console(), engine._vk_console_size())),
    faults: readFaults(faultCount),
    map: new Int32Array(engine.HEAPU8.buffer, engine._vk_lines(), lineCount * 2).slice(), // first, count
    warnings: readWarnings(),
    lineCount,
    errorCount: engine._vk_error_count(),
  };
}

// A fault code's meaning in the program's own words, in short or at length
// (explained), asked once a code.
const meanings = new Map();
export function meaningOf(code, explained = false) {
  const key = code + (explained ? ' explained' : '');
  if (!meanings.has(key)) {
    engine._vk_fault_meaning(code, explained ? 1 : 0);
    meanings.set(key, lastText() || 'fault ' + code);
  }
  return meanings.get(key);
}

// The translator's vocabularies: for each kind (mnemonic, directive,
// assignment, operand, prefix, operator, radix) its rows, [name, calm] each.
export function vocabulary() {
  const text = latin1(copyBytes(engine._vk_vocabulary(), engine._vk_vocabulary_size()));
  const kinds = {};
  for (const row of text.split('\n')) {
    if (row === '') continue;
    const [kind, name, calm] = row.split('\t');
    (kinds[kind] ||= []).push([name, calm]);
  }
  return kinds;
}
