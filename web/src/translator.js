// The bridge to the translator: the program's own code compiled to
// WebAssembly (web_entry.cpp), started once on each thread that uses it. A
// run takes the source's bytes and a name and gives back what
// `varnoske NAME.EXT NAME.OUT` would: the output file, the console, the
// faults, the warnings (lines cut for their length), and for each source
// line the output lines it gave. The tokens of one source line are what its
// translation reads, for the colours. Once, at the start, the translator
// describes what stays the same from run to run: the layout of its records,
// its fault table, its kinds of warning and of token, the form of a marker
// line, the character classes of a line and its vocabularies. The runs go on
// on the translator's own thread (worker.js); the tokens are asked for on
// the page's (colours.js). Every engine._vk_ call here is checked against
// the module's exports when the page is built (build_page.js).
import { latin1, putBytes } from './bytes.js';
import { controlPicture } from './names.js';

let engine = null;
let records = null;     // the fields of each record, by its name, as the translator describes them
let warningNames = null; // the name of each kind of warning, by its number
let tokenKinds = null;  // the name of each kind of token, by its number
let longestLine = 0;    // the characters of a source line that are read
let tokenFields = null;  // where a token's column, length and kind stand in its record, and the record's size
let tokenRecords = null; // the tokens' records in the module's memory, made anew when the memory grows

const utf8 = new TextDecoder();

// tell(lines) hears the progress of each run that follows, as often as the
// console gets a star (every 100 lines); null: nobody.
export function onProgress(tell) {
  engine.onProgress = tell;
}

function copyBytes(pointer, size) {
  return engine.HEAPU8.slice(pointer, pointer + size);
}

// The rows of a text the translator gives, its fields split at TAB.
const tabRows = (text) => text.split('\n').filter((row) => row !== '').map((row) => row.split('\t'));

// What the translator tells once (vk_description): the fields of each record,
// the fault table ({ CODE: [in short, at length] }), the kinds of warning
// ({ NUMBER: name }), the kinds of token (their names, in order), what a
// marker line starts with (markerLead), the characters of a source line
// that are read (longestLine) and the character classes ({ first, later,
// digit, blank }: the characters of each, as a string).
function describe() {
  const text = utf8.decode(copyBytes(engine._vk_description(), engine._vk_description_size()));
  const description = { records: {}, faults: {}, warningKinds: {}, tokenKinds: [], classes: {} };
  for (const [kind, name, ...rest] of tabRows(text)) {
    if (kind === 'record') description.records[name] = rest[0].trim().split(' ');
    else if (kind === 'fault') description.faults[name] = rest;
    else if (kind === 'warning') description.warningKinds[name] = rest[0];
    else if (kind === 'token') description.tokenKinds[Number(name)] = rest[0];
    else if (kind === 'marker') description.markerLead = name;
    else if (kind === 'line') description.longestLine = Number(name);
    else if (kind === 'class') description.classes[name] = String.fromCharCode(...(rest[0].match(/../g) || []).map((hex) => parseInt(hex, 16)));
  }
  return description;
}

// Starts the translator from createModule (the emscripten module's factory,
// createVarnoske) and gives its description, with its vocabularies.
export async function startTranslator(createModule) {
  engine = await createModule();
  const description = describe();
  records = description.records;
  warningNames = description.warningKinds;
  tokenKinds = description.tokenKinds;
  longestLine = description.longestLine;
  const fields = records.token;
  tokenFields = { column: fields.indexOf('column'), length: fields.indexOf('length'), kind: fields.indexOf('kind'), size: fields.length };
  return { ...description, vocabulary: vocabulary() };
}

// count records of the kind named, at pointer: an object each, its fields
// by their names.
function readRecords(name, pointer, count) {
  const fields = records[name];
  const numbers = new Int32Array(engine.HEAPU8.buffer, pointer, count * fields.length);
  const read = [];
  for (let at = 0; at < numbers.length; at += fields.length) {
    const record = {};
    fields.forEach((field, i) => { record[field] = numbers[at + i]; });
    read.push(record);
  }
  return read;
}

// The warnings of the last run, { line, kind, text } each, in order: text
// in the program's words, as standard error gives them behind "warning: ".
function readWarnings() {
  const warnings = readRecords('warning', engine._vk_warnings(), engine._vk_warning_count());
  return warnings.map(({ line, kind }, i) => {
    engine._vk_warning_words(i);
    return { line, kind: warningNames[kind], text: latin1(copyBytes(engine._vk_text(), engine._vk_text_size())) };
  });
}

// The first output line and the number of output lines of each source line,
// two numbers a line, as the pairing of the panes reads them.
function readMap(lineCount) {
  const fields = records.lines;
  const numbers = new Int32Array(engine.HEAPU8.buffer, engine._vk_lines(), lineCount * fields.length);
  const first = fields.indexOf('first');
  const count = fields.indexOf('count');
  const map = new Int32Array(lineCount * 2);
  for (let i = 0; i < lineCount; ++i) {
    map[2 * i] = numbers[i * fields.length + first];
    map[2 * i + 1] = numbers[i * fields.length + count];
  }
  return map;
}

// A name as the page hands it to the translator: every control character
// replaced by a visible one, so that none reaches a name, a button or the
// ZIP. C0 controls and DEL become their pictures (names.js); C1 controls
// and the characters that change the direction of text (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) become U+FFFD.
function handedName(name) {
  return name
    .replace(/[\u0000-\u001f\u007f]/g, (c) => controlPicture(c.charCodeAt(0)))
    .replace(/[\u0080-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '\ufffd');
}

const utf8Encoder = new TextEncoder();

// One run over bytes (a Uint8Array) named name; echo: the /D option. The
// name crosses in UTF-8: the program forms the names as its command line
// does, over bytes (a to z upper-cased, .INP and .OUT added), so a
// character beyond ASCII comes back as it went.
export function translate(bytes, name, echo) {
  // Each room first: making it may grow the memory, and with it HEAPU8.
  const sourceRoom = engine._vk_source_room(bytes.length);
  engine.HEAPU8.set(bytes, sourceRoom);
  const nameBytes = utf8Encoder.encode(handedName(name));
  const nameRoom = engine._vk_name_room(nameBytes.length);
  engine.HEAPU8.set(nameBytes, nameRoom);
  const faultCount = engine._vk_translate(echo ? 1 : 0);
  const inputBytes = copyBytes(engine._vk_input_name(), engine._vk_input_name_size());
  const outputBytes = copyBytes(engine._vk_output_name(), engine._vk_output_name_size());
  const inputName = utf8.decode(inputBytes);
  const outputName = utf8.decode(outputBytes);
  const lineCount = engine._vk_line_count();
  // The console holds bytes, one character each, and the names in UTF-8:
  // the lines that confirm them show them as the page does.
  const console = latin1(copyBytes(engine._vk_console(), engine._vk_console_size()))
    .replace('Input filename:  ' + latin1(inputBytes), () => 'Input filename:  ' + inputName)
    .replace('Output filename: ' + latin1(outputBytes), () => 'Output filename: ' + outputName);
  return {
    output: copyBytes(engine._vk_output(), engine._vk_output_size()),
    outputName,
    inputName,
    console,
    faults: readRecords('fault', engine._vk_faults(), faultCount),
    map: readMap(lineCount), // first, count
    warnings: readWarnings(),
    lineCount,
    errorCount: engine._vk_error_count(),
  };
}

// The tokens of one source line (text, without its line end) as a run's
// translation reads them: { from, to, kind } each, from left to right, from
// and to offsets in text, kind the name of its kind. Only the characters a
// run reads count: those past the longest line have none.
// Asked for each line drawn, so read without a record's object: no more
// tokens than characters.
export function lineTokens(text) {
  const size = Math.min(text.length, longestLine);
  putBytes(text, engine.HEAPU8, engine._vk_line_room(), size);
  const count = engine._vk_read_line(size);
  const { column, length, kind } = tokenFields;
  if (!tokenRecords || tokenRecords.buffer !== engine.HEAPU8.buffer) {
    tokenRecords = new Int32Array(engine.HEAPU8.buffer, engine._vk_tokens(), longestLine * tokenFields.size);
  }
  const tokens = new Array(count);
  for (let i = 0, at = 0; i < count; ++i, at += tokenFields.size) {
    const from = tokenRecords[at + column] - 1;
    tokens[i] = { from, to: from + tokenRecords[at + length], kind: tokenKinds[tokenRecords[at + kind]] };
  }
  return tokens;
}

// The translator's vocabularies: for each kind (mnemonic, assignment,
// operand, prefix, operator, radix) its rows, [name, calm] each.
function vocabulary() {
  const text = latin1(copyBytes(engine._vk_vocabulary(), engine._vk_vocabulary_size()));
  const kinds = {};
  for (const [kind, name, calm] of tabRows(text)) (kinds[kind] ||= []).push([name, calm]);
  return kinds;
}
