// The status text: what the status line shows and what its live region
// says. The status line shows each message: text, and names as { name },
// and the counts of the last translation with the time it took. A screen
// reader hears, through a polite region of its own, what is said: a
// message, and the counts only when they change; neither the time nor
// "Translating…" on every pause in the typing. The headings of the console
// and the faults show their counts; while the output shown is not that of
// the source as it stands, the panes are marked busy and Save and Copy
// output say that they wait.
import { $ } from './dom.js';
import { announce } from './announce.js';
import { showWords, visibleName, savedName } from './names.js';
import { formatCount } from './numbers.js';
import { copyCanWait } from './controls.js';

let origin = [];     // said before the counts of the runs until the source changes: where it came from
let saidCounts = {}; // the counts last said, and of which file

const plainWords = (words) => words.map((word) => (typeof word === 'string' ? word : visibleName(word.name))).join('');
const say = (words) => announce(words, 'status-said');
const showStatus = (...words) => showWords($('status'), ...words); // shown, not said

// A message: shown and said.
export function status(...words) {
  showStatus(...words);
  say(plainWords(words));
}

// Where the source came from (words, as status takes them), said before the
// counts of its runs until it changes; [] for nothing.
export function sayOrigin(words) {
  origin = words;
}

// Save NAME.OUT names the file as the browser saves it.
export const showSaveName = (outputName) => showWords($('save'), 'Save ', { name: savedName(outputName) });

// The counts of a run of file, ms after it was asked for.
export function showRunStatus(run, file, ms) {
  const foreign = run.foreignLines > 0
    ? ', ' + formatCount(run.foreignLines) + ' with a character that has no Latin-1 byte (translated as ?)' : '';
  const warned = new Set(run.warnings.map((warning) => warning.line)).size; // a line may have several
  const warnings = warned > 0 ? ', ' + formatCount(warned) + ' with a warning' : '';
  const counts = formatCount(run.lineCount) + ' source lines, ' + formatCount(run.errorCount) + ' with a fault' + foreign + warnings;
  const said = { file, counts: plainWords(origin) + counts };
  showStatus(...origin, counts + '; translated in ' + ms.toFixed(1) + ' ms.');
  if (said.file !== saidCounts.file || said.counts !== saidCounts.counts) say(said.counts + '.');
  saidCounts = said;
}

// The counts in the headings of the console and the faults, in view even
// when they are folded away.
export function showCounts(consoleDoc, faults, warnings) {
  const lines = consoleDoc.lines - (consoleDoc.line(consoleDoc.lines).length === 0 ? 1 : 0);
  $('console-count').textContent = '(' + formatCount(lines) + (lines === 1 ? ' line)' : ' lines)');
  $('fault-count').textContent = '(' + formatCount(faults)
    + (warnings > 0 ? ', ' + formatCount(warnings) + (warnings === 1 ? ' warning)' : ' warnings)') : ')');
}

// While the output shown is not that of the source as it stands (on): the
// output, the console and the faults marked busy (and so drawn stale), the
// status saying so once the translator is ready, Save waiting for the
// translation and Copy output waiting for it too (or, where the browser
// cannot wait, not copying until it is shown); all undone when it is
// (outputName: the shown file's output's, once translated).
export function showStale(on, { ready, outputName }) {
  for (const id of ['output-pane', 'console-pane', 'faults-pane', 'names']) $(id).setAttribute('aria-busy', String(on));
  if (on) $('save').textContent = 'Save when translated';
  else if (outputName) showSaveName(outputName);
  $('save').setAttribute('aria-describedby', on ? 'names save-waits' : 'names');
  const copy = $('copy');
  copy.setAttribute('aria-disabled', String(on && !copyCanWait));
  for (const [name, value] of [['aria-describedby', 'copy-waits'], ['title', $('copy-waits').textContent]]) {
    if (on) copy.setAttribute(name, value);
    else copy.removeAttribute(name);
  }
  if (on && ready) showStatus('Translating\u2026');
}

// How far a long translation is, in lines.
export function showProgress(run) {
  showStatus('Translating\u2026 ' + formatCount(run.done) + ' of ' + formatCount(run.of) + ' lines'
    + (run.done === run.of ? '; showing the output\u2026' : ''));
}
