// The run scheduler: when the translator (on its own thread, translation.js)
// is asked to translate the file shown, and which answer is shown. Typing
// never waits for a translation: a request goes when the last one is
// answered, an answer for a source that has changed since is dropped, and
// only the newest is shown. A change is translated at once after a paste or
// when the source is left, else after a short pause in the typing. A change
// not shown within a moment marks the output stale. The files not shown are
// translated in the background for their counts and output.
import * as project from './files.js';

// A whole source this large (in characters or bytes) takes the page a while
// to take in: marked stale at once, so that the first frame drawn says so.
export const LARGE_SOURCE = 1 << 18;
const TYPING_PAUSE_MS = 150;
// A change not shown within this long marks the output, the console and the
// faults stale; a short translation, as after typing, shows before it.
const STALE_AFTER_MS = 250;

let page = null;        // the translator's and the page's side of the runs: { request, show, showStale, showProgress, started }
let version = 0;        // changes of the source (or of /D) so far; an answer tells the version it was asked for
let shownVersion = -1;  // the version whose translation is shown
let runsShown = 0;      // translations shown, for anyone waiting on the next one
let ready = false;      // the translator has started
let restored = false;   // the source kept from before is back, or there was none; no request goes before
let asking = false;     // a request is out, not yet answered
let wanted = false;     // a translation is wanted, to go when none is out
let askedAt = 0;        // when the request out was sent
let lastShown = false;  // whether the last answer was shown (the translator tells the changes from what is shown)
let typingTimer = 0;    // timer of a translation waiting for the typing to pause
let staleTimer = 0;     // timer of the stale marks, set while the output shown is not the source's
let staleShown = false; // the stale marks are shown
const shownWaiters = [];       // what translated() promised, settled when the current version is shown
const inBackground = new Map(); // files translated in the background, by the id of their request, awaiting the answer
let backgroundIds = 0;          // the id of the last background request
const backgroundWaiters = [];   // settled once no file is translated in the background

// handlers: request(request) sends a request to the translator (translation.js);
// show(run, { askedAt, count }) shows an answer for the source as
// it stands; showStale(on) marks what is shown stale or not; showProgress(run)
// tells how far a long run is; started(at) hears when a request goes.
export function wireRuns(handlers) {
  page = handlers;
}

// Whether the output shown is that of the source as it stands.
export const isCurrent = () => shownVersion === version;

// Whether a translation waits for the typing to pause.
export const typingWaits = () => typingTimer !== 0;

// Settles once the output of the source as it is now is shown.
export const translated = () => new Promise((settle) => {
  if (isCurrent()) settle();
  else shownWaiters.push(settle);
});

// Settles once every file's output is that of its source as it stands.
export async function allTranslated() {
  if (typingWaits()) translateNow();
  await translated();
  if (inBackground.size > 0) await new Promise((settle) => backgroundWaiters.push(settle));
}

// The translator has started: what waits goes.
export function translatorReady() {
  ready = true;
  ask();
}
export const isReady = () => ready;

// The source kept from before is back, or there was none: what waits goes.
export function sourceRestored() {
  restored = true;
  ask();
}

// Something the translation depends on changed: the source or /D; large:
// a whole source of LARGE_SOURCE characters or more comes.
export function changed(large = false) {
  ++version;
  if (large) showStale(true);
  else if (!staleTimer && !staleShown) staleTimer = setTimeout(() => showStale(!isCurrent()), STALE_AFTER_MS);
}

// Asks for a translation now: it goes at once, or when the one out is answered.
export function translateNow() {
  stopTyping();
  wanted = true;
  ask();
}

// Typing: translated once it pauses.
export function typed() {
  clearTimeout(typingTimer);
  typingTimer = setTimeout(translateNow, TYPING_PAUSE_MS);
}

// Leaves the translation typing waits for, if any, to whoever comes next.
function stopTyping() {
  clearTimeout(typingTimer);
  typingTimer = 0;
}

function ask() {
  if (!ready || !restored || asking || !wanted) return;
  wanted = false;
  asking = true;
  askedAt = performance.now();
  page.started(askedAt);
  page.request({ version, shown: lastShown, ...project.requestOf(project.currentFile()) });
}

// An answer of the translator: kept in the shown file's record and shown if
// it is for the current source.
export function answered(run) {
  asking = false;
  lastShown = run.version === version;
  if (lastShown) {
    project.translated(project.currentFile(), { ...run, warningCount: run.warnings.length });
    showStale(false);
    page.show(run, { askedAt, count: runsShown + 1 });
    shownVersion = run.version;
    ++runsShown;
    for (const settle of shownWaiters.splice(0)) settle();
  }
  ask();
}

// How far a long translation of the source shown is, in lines, as the
// program's stars tell it; only of a run of the source as it stands, and
// all lines done only once the marks say that the output is stale.
export function progressed(run) {
  if (run.version !== version || isCurrent() || (run.done === run.of && !staleShown)) return;
  showStale(true);
  page.showProgress(run);
}

// The stale marks shown or taken away.
function showStale(on) {
  clearTimeout(staleTimer);
  staleTimer = 0;
  if (on === staleShown) return;
  staleShown = on;
  page.showStale(on);
}

// A file not shown, translated in the background for its counts and output.
export function translateInBackground(file) {
  if (!ready) return; // all are translated once the translator is ready
  const id = ++backgroundIds;
  inBackground.set(id, file);
  page.request({ background: id, ...project.requestOf(file) });
}

// Every file but the one shown, translated in the background; only those
// never translated when untranslatedOnly.
export function translateOthers(untranslatedOnly = false) {
  for (const file of project.all()) {
    if (file !== project.currentFile() && !(untranslatedOnly && file.lines !== null)) translateInBackground(file);
  }
}

export function answeredInBackground(run) {
  const file = inBackground.get(run.background);
  inBackground.delete(run.background);
  // The shown file's own answer tells it more (its output as text, its console).
  if (file && file !== project.currentFile() && project.all().includes(file)) project.translated(file, run);
  if (inBackground.size === 0) for (const settle of backgroundWaiters.splice(0)) settle();
}

// The shown file gives way to another: translated in the background first
// when what is shown of it is not its source as it stands.
export function leaveShown() {
  const stale = typingWaits() || !isCurrent();
  stopTyping();
  if (stale) translateInBackground(project.currentFile());
}
