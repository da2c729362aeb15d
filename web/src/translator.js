// The bridge to the translator: the program's own code compiled to
// WebAssembly (web_entry.cpp), started once. A run takes the source's bytes
// and a name and gives back what `varnoske NAME.EXT NAME.OUT` would: the
// output file, the console, the faults, the lines cut for their length, and
// for each source line the output lines it gave. The translator also tells
// its vocabularies, which the panes colour. This runs on the translator's own
// thread (worker.js), where the emscripten module's script stands first.
import { latin1 } from './bytes.js';

let engine = null;

// Starts the translator (createVarnoske, the emscripten module's script before this one).
export async function startTranslator() {
  engine = await self.createVarnoske();
}

function copyBytes(pointer, size) {
  return engine.HEAPU8.slice(pointer, pointer + size);
}

// What standard error said of lines cut for their length, in order:
// "NAME:LINE: warning: TEXT" each.
function warningsOf(diagnostics, inputName) {
  const warnings = [];
  const head = inputName + ':';
  for (const row of diagnostics.split(/\r?\n/)) {
    if (!row.startsWith(head)) continue;
    const found = /^(\d+): warning: (.*)$/.exec(row.slice(head.length));
    if (found) warnings.push({ line: Number(found[1]), text: found[2] });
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
    faults: new Int32Array(engine.HEAPU8.buffer, engine._vk_faults(), faultCount * 3).slice(), // line, column, code
    map: new Int32Array(engine.HEAPU8.buffer, engine._vk_lines(), lineCount * 2).slice(),      // first, count
    warnings: warningsOf(latin1(copyBytes(engine._vk_warnings(), engine._vk_warnings_size())), inputName),
    lineCount,
    errorCount: engine._vk_error_count(),
  };
}

// A fault code's meaning in the program's own words, asked once a code.
const meanings = new Map();
export function meaningOf(code) {
  if (!meanings.has(code)) {
    const at = engine._vk_fault_meaning(code);
    meanings.set(code, latin1(copyBytes(at, engine._vk_fault_meaning_size())) || 'fault ' + code);
  }
  return meanings.get(code);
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
