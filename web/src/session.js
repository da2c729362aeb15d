// The sources kept in the browser's storage as they change, so that a
// reload, a closed tab or a crash loses nothing: of each file of the
// project its name, its text (or, while it is unedited, the bytes as
// opened) and whether a file holds it as it stands. The page restores them
// when it opens again. The kept session is the list of files and the one
// shown.
//
// IndexedDB holds it (it takes far more than localStorage's 5 MB or so);
// where IndexedDB is missing or refuses it, localStorage; where neither
// takes it, the page says why, and the copy kept before stays as it was:
// each write is whole or nothing, and a refusal never clears anything. The
// pane's text is never touched by any of it.
//
// Pages open at once in other tabs keep the same project. A page writes
// over the kept session only if it is the one the page last read or wrote;
// when another page has written since, it says so ("This project was
// changed in another tab") and lets the person reload it or keep this
// page's files over it. Pages write one at a time (Web Locks), and a page
// that wrote tells the others (BroadcastChannel, storage events), so that
// the word comes at once, not only at the next write.
//
// Save source gives the file back: unedited, the bytes as opened; edited,
// the text one byte a character (Latin-1), with the line ends the file had
// when opened, or CR LF for typed text.
import { bytesOf, latin1 } from './bytes.js';
import { visibleName } from './names.js';
import { formatCount } from './numbers.js';

const DATABASE = 'varnoske';
const FILES = 'files';        // object store: one record a file, by its id
const SESSION = 'session';    // object store: the record 'open', { files: [id...], current: id, when, stamp }
const LOCAL_PREFIX = 'varnoske.'; // localStorage keys: 'varnoske.session' and 'varnoske.file.ID'
const LOCAL_SESSION = LOCAL_PREFIX + 'session';
const LOCAL_FILE = LOCAL_PREFIX + 'file.';
const CHANNEL = 'varnoske.kept'; // BroadcastChannel: a page that wrote tells the others
const LOCK = 'varnoske.kept';    // Web Lock: one page of the browser writes at a time
const KEEP_AFTER_MS = 400;    // a pause in typing before the source is written away

// Every file's state stands in its record (files.js); describe() tells it.
let describe = null;          // () => { current, files: [{ record, name, bytes: Uint8Array or null once edited, text(), lineEnd, saved, echo, example, named, reloadable }] }
let tell = null;              // (where, words): 'indexeddb', 'localstorage', 'none', 'elsewhere' or 'writing', and what the page shows
let told = '';                // the where last told
let keptFiles = new WeakSet(); // the records of the files the kept copy holds, as this page last wrote or read it
let leaving = false;          // the page goes on a choice already asked for: no question as it unloads
let writeTimer = 0;              // timer of a write waiting for a pause
let writing = null;           // the write under way, a promise
let again = false;            // another change came while a write was under way
let database = null;          // the open IndexedDB connection, a promise; null: not opened yet
let reading = null;           // the reading of the kept session, a promise; nothing is written while it goes on
let kept = { stamp: null, when: 0 }; // the session this page last read or wrote: its stamp (null: none, or one without) and time
let unwritten = false;        // a change not yet written (or taken back by the restore)
let keptChanges = 0;          // how often kept changed (a write, the restore), so that a check that read before knows
let overrule = null;          // the stamp of another page's session that this page may write over ("keep yours")

// The line end a file's bytes use first: CR LF, CR or LF; CR LF when it has none.
export function lineEndOf(bytes) {
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 0x0a) return '\n';
    if (bytes[i] === 0x0d) return bytes[i + 1] === 0x0a ? '\r\n' : '\r';
  }
  return '\r\n';
}

// A session: its files' ids, the id of the one shown, when it was written,
// and its stamp, new at each write, which tells pages whose it is.
const stampOf = (session) => (session && session.stamp) || null;
const idsOf = (session) => (session && Array.isArray(session.files) ? session.files : []);
const sessionOf = (ids, current, stamp, when) => ({ files: ids, current: ids[current], when, stamp });
const newStamp = () => Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 10);

// --- IndexedDB ------------------------------------------------------------

function openDatabase() {
  if (database) return database;
  database = new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser has no IndexedDB');
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => {
      request.result.createObjectStore(FILES);
      request.result.createObjectStore(SESSION);
    };
    request.onsuccess = () => {
      const db = request.result;
      // Another page that clears the storage gets its way; this one opens it anew when it writes next.
      db.onversionchange = () => { db.close(); database = null; };
      db.onclose = () => { database = null; };
      resolve(db);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('the storage is held by another page'));
  });
  database.catch(() => { database = null; });
  return database;
}

// One transaction over both stores; act(files, session, give, guard) asks
// for what it needs. An error thrown by act, or by a callback wrapped in
// guard(), gives the whole transaction up: nothing of it is written, and the
// promise fails with that error (a refusal at the commit with the
// transaction's own, QuotaExceededError when the storage is full).
async function inDatabase(mode, act) {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([FILES, SESSION], mode);
    let result;
    let failure = null;
    const guard = (callback) => (...args) => {
      try {
        callback(...args);
      } catch (error) {
        failure = failure || error;
        try { tx.abort(); } catch { /* already over */ }
      }
    };
    tx.oncomplete = () => resolve(result);
    tx.onabort = () => reject(failure || tx.error || new Error('the write was given up'));
    tx.onerror = () => {}; // the abort that follows tells
    guard(act)(tx.objectStore(FILES), tx.objectStore(SESSION), (value) => { result = value; }, guard);
  });
}

// Writes a session in one transaction: the files under new ids, then the
// session that names them, then the records it no longer names out. A write
// refused anywhere leaves the copy kept before as it was. When the session
// kept there is not the one this page last saw (another page wrote it
// meanwhile), nothing is written, and the answer is { elsewhere }.
const putInDatabase = (current, records, stamp, when, seen) => inDatabase('readwrite', (files, sessions, give, guard) => {
  const request = sessions.get('open');
  request.onsuccess = guard(() => {
    if (stampOf(request.result) !== seen) {
      give({ elsewhere: request.result });
      return;
    }
    const ids = records.map((file, index) => stamp + '.' + index);
    records.forEach((file, index) => files.put(file, ids[index]));
    sessions.put(sessionOf(ids, current, stamp, when), 'open');
    const keys = files.getAllKeys();
    keys.onsuccess = guard(() => { for (const id of keys.result) if (!ids.includes(id)) files.delete(id); });
    give({});
  });
});

const clearDatabase = () => inDatabase('readwrite', (files, sessions) => {
  files.clear();
  sessions.clear();
});

// The session record alone; null for none.
const readDatabaseSession = () => inDatabase('readonly', (files, sessions, give) => {
  const request = sessions.get('open');
  request.onsuccess = () => give(request.result || null);
});

// The kept session and its files from IndexedDB; null for none.
const readDatabase = () => inDatabase('readonly', (files, sessions, give) => {
  const request = sessions.get('open');
  request.onsuccess = () => {
    const session = request.result;
    if (!session || !Array.isArray(session.files)) return;
    const found = [];
    session.files.forEach((id, index) => {
      const fileRequest = files.get(id);
      fileRequest.onsuccess = () => {
        found[index] = fileRequest.result;
        if (session.files.every((ignored, i) => found[i] !== undefined)) give({ session, files: found });
      };
    });
  };
});

// --- localStorage -----------------------------------------------------------

const readLocalSession = () => JSON.parse(localStorage.getItem(LOCAL_SESSION) || 'null');

// Writes a session: each file whose record differs from the one kept in its
// place goes in under a new key, then the session that names them, and only
// then do the keys it no longer names go. A refusal takes out just what this
// write put in, so that the copy kept before stays whole. The bytes go in as
// one character a byte, the text as it is. As in IndexedDB, a session
// written meanwhile by another page is not written over: { elsewhere }.
function putLocally(current, records, stamp, when, seen) {
  const old = readLocalSession();
  if (stampOf(old) !== seen) return { elsewhere: old };
  const oldIds = idsOf(old);
  const ids = [];
  const added = [];
  try {
    records.forEach((file, index) => {
      const value = JSON.stringify({ ...file, bytes: file.bytes ? latin1(file.bytes) : null });
      const same = oldIds[index];
      if (same !== undefined && localStorage.getItem(LOCAL_FILE + same) === value) {
        ids.push(same);
        return;
      }
      ids.push(stamp + '.' + index);
      localStorage.setItem(LOCAL_FILE + ids[index], value);
      added.push(ids[index]);
    });
    localStorage.setItem(LOCAL_SESSION, JSON.stringify(sessionOf(ids, current, stamp, when)));
  } catch (error) {
    for (const id of added) localStorage.removeItem(LOCAL_FILE + id);
    throw error;
  }
  for (const key of Object.keys(localStorage)) {
    if (key.startsWith(LOCAL_FILE) && !ids.includes(key.slice(LOCAL_FILE.length))) localStorage.removeItem(key);
  }
  return {};
}

function clearLocally() {
  try {
    for (const key of Object.keys(localStorage)) if (key.startsWith(LOCAL_PREFIX)) localStorage.removeItem(key);
  } catch { /* no localStorage: nothing kept there */ }
}

function readLocally() {
  const session = readLocalSession();
  if (!session || !Array.isArray(session.files)) return null;
  const files = session.files.map((id) => JSON.parse(localStorage.getItem(LOCAL_FILE + id) || 'null'));
  if (files.some((file) => !file)) return null;
  for (const file of files) if (file.bytes !== null) file.bytes = bytesOf(file.bytes);
  return { session, files };
}

// --- Keeping ------------------------------------------------------------------

// The sessions kept in IndexedDB and in localStorage (null for none, or
// where the store cannot be read), and the newer of the two.
async function storedSessions() {
  let inDatabase = null;
  try {
    inDatabase = await readDatabaseSession();
  } catch { /* no IndexedDB here */ }
  let local = null;
  try {
    local = readLocalSession();
  } catch { /* no localStorage here */ }
  const newest = [inDatabase, local].filter(Boolean).sort((a, b) => (b.when || 0) - (a.when || 0))[0] || null;
  return { newest, inDatabase, local };
}

// Whether the session kept is another page's: neither the one this page
// last read or wrote, nor one it was told to write over.
function othersIn(newest) {
  const stamp = stampOf(newest);
  return newest !== null && stamp !== kept.stamp && stamp !== overrule;
}

// The records of the files as they stand, the index of the one shown, and
// the files as described.
function fileRecords() {
  const { current, files } = describe();
  const records = files.map(({ bytes, ...file }) => ({
    name: file.name, bytes, text: bytes ? null : file.text(),
    lineEnd: file.lineEnd, saved: file.saved, echo: file.echo, example: file.example, named: file.named,
  }));
  return { current, records, files };
}

// What the page is told: where the files are kept, and in what words.
function say(where, words) {
  told = where;
  tell(where, words);
}

// The files the kept copy does not hold (an opened file not yet written);
// none that the page could bring back itself (reloadable: an example as it
// was loaded).
const unkept = (files) => files.filter((file) => !keptFiles.has(file.record) && !file.reloadable);

// A size as people read it: bytes, KB or MB.
function sizeText(size) {
  const tenths = (n) => formatCount(Math.round(n * 10) / 10);
  if (size < 1024) return formatCount(size) + (size === 1 ? ' byte' : ' bytes');
  if (size < 1048576) return tenths(size / 1024) + ' KB';
  return tenths(size / 1048576) + ' MB';
}

// When a copy was kept: its time of day, and its day when not today.
function timeText(when) {
  const at = new Date(when);
  const time = String(at.getHours()).padStart(2, '0') + ':' + String(at.getMinutes()).padStart(2, '0');
  if (at.toDateString() === new Date().toDateString()) return 'at ' + time;
  return 'on ' + at.toLocaleDateString(undefined, { day: 'numeric', month: 'short', year: 'numeric' }) + ' at ' + time;
}

// Why nothing was kept, in plain words, and which copy is kept instead.
function notKept(refusal, size, copy) {
  let reason;
  if (refusal && refusal.name === 'QuotaExceededError') {
    reason = sizeText(size) + ' is more than this browser allows for this page';
  } else if (refusal && refusal.name === 'SecurityError') {
    reason = 'this browser does not let this page keep anything (its settings forbid it)';
  } else {
    const why = refusal ? String(refusal.message || refusal.name).replace(/\.$/, '') : '';
    reason = 'this browser refused to keep it' + (why ? ' (' + why + ')' : '');
  }
  return 'Not kept: ' + reason + (copy && copy.when
    ? '; the copy kept ' + timeText(copy.when) + ' is still there.'
    : '. Save source keeps the file shown in a file.');
}

const ELSEWHERE = 'This project was changed in another tab: reload it, or keep yours.';

// Writes the sources away, IndexedDB first, else localStorage, and says
// where. Each store's write is whole or nothing; once one has taken it, the
// other's older copy goes. Where neither takes it, both keep what they had
// and the page says why. A session written by another page since this one
// read or wrote its own is never written over unasked: the page says so,
// and keepMine() lets this one's go over it. Pages of the browser write one
// at a time where it has Web Locks.
async function write() {
  const { current, records, files } = fileRecords();
  const stamp = newStamp();
  const when = Date.now();
  const size = records.reduce((sum, file) => sum + (file.bytes ? file.bytes.length : file.text.length), 0);
  const { newest, inDatabase: inDatabaseSeen, local } = await storedSessions();
  if (othersIn(newest)) {
    say('elsewhere', ELSEWHERE);
    return;
  }
  // What a store that took the session leaves: where it is kept, the
  // other store's older copy gone; or the word that another tab's stands.
  const taken = (done, where, clearOther) => {
    if (done.elsewhere !== undefined) {
      say('elsewhere', ELSEWHERE);
      return;
    }
    kept = { stamp, when };
    ++keptChanges;
    overrule = null;
    keptFiles = new WeakSet(files.map((file) => file.record));
    clearOther();
    say(where, 'Kept in this browser.');
    tellOthers(stamp);
  };
  let refusal; // why the browser refused the last store tried
  try {
    taken(await putInDatabase(current, records, stamp, when, stampOf(inDatabaseSeen)), 'indexeddb', clearLocally);
    return;
  } catch (error) {
    refusal = error;
  }
  try {
    taken(putLocally(current, records, stamp, when, stampOf(local)), 'localstorage', () => clearDatabase().catch(() => {}));
    return;
  } catch (error) {
    if (!refusal || refusal.name !== 'QuotaExceededError') refusal = error;
  }
  say('none', notKept(refusal, size, newest));
}

// Web Locks where there are (one page writes at a time), else at once.
function oneAtATime(act) {
  if (typeof navigator === 'undefined' || !navigator.locks || !navigator.locks.request) return act();
  let started = false;
  return navigator.locks.request(LOCK, () => {
    started = true;
    return act();
  }).catch((error) => {
    if (started) throw error;
    return act(); // locks refused to this page: as without them
  });
}

// --- Other pages --------------------------------------------------------------

// A page that wrote tells the others at once (BroadcastChannel, where pages
// opened from a file have one); where they do not hear it, they find out from
// a storage event, when they are shown again, and at the latest before they
// write next.
let channel = null;
function tellOthers(stamp) {
  try { if (channel) channel.postMessage({ stamp }); } catch { /* no one to tell */ }
}

// Says so when the session kept is another page's, unless this page is
// reading or writing, or has done so while the stored session was read.
async function checkElsewhere() {
  if (reading || writing || !describe) return;
  const before = keptChanges;
  const { newest } = await storedSessions();
  if (keptChanges === before && !reading && !writing && othersIn(newest)) say('elsewhere', ELSEWHERE);
}

function listenToOthers() {
  try {
    channel = new BroadcastChannel(CHANNEL);
    channel.onmessage = () => { checkElsewhere(); };
  } catch { /* no BroadcastChannel: the storage event and the checks below */ }
  window.addEventListener('storage', (event) => {
    if (event.key === null || event.key === LOCAL_SESSION) checkElsewhere();
  });
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') checkElsewhere(); });
}

// The choice "keep yours": this page's files go over those of the other page.
export async function keepMine() {
  const { newest } = await storedSessions();
  overrule = stampOf(newest);
  return writeNow();
}

// Writes now, one write at a time; a change during a write writes again after it.
function writeNow() {
  clearTimeout(writeTimer);
  writeTimer = 0;
  if (!describe) return Promise.resolve();
  if (reading) return reading.then(() => (unwritten ? writeNow() : undefined));
  if (writing) {
    again = true;
    return writing;
  }
  unwritten = false;
  writing = oneAtATime(write).catch((error) => say('none', 'Not kept: ' + error.message)).finally(() => {
    writing = null;
    if (again) {
      again = false;
      writeNow();
    }
  });
  return writing;
}

// After a change: a write once the typing pauses; at once when a file
// came that the kept copy does not hold, the note saying so until it does
// (unless it says already why nothing is written).
function changed(now) {
  unwritten = true;
  clearTimeout(writeTimer);
  writeTimer = 0;
  const coming = describe ? unkept(describe().files) : [];
  if (coming.length > 0 && told !== 'elsewhere' && told !== 'none') {
    say('writing', 'Keeping ' + (coming.length === 1 ? visibleName(coming[0].name) : formatCount(coming.length) + ' files')
      + ' in this browser\u2026');
  }
  if (now) writeNow();
  else writeTimer = setTimeout(writeNow, KEEP_AFTER_MS);
}

// Starts keeping: describe() tells the files as they stand, tell(where,
// words) tells the page where it is kept. Leaving the page (or hiding it)
// writes at once; closing or reloading it asks first while a file does not
// hold the source as it stands, or while the kept copy does not yet hold
// every file (a file opened a moment before, a write under way or
// refused).
export function startKeeping(describeFiles, tellPage) {
  describe = describeFiles;
  tell = tellPage;
  listenToOthers();
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden' && writeTimer) writeNow(); });
  window.addEventListener('pagehide', () => { if (writeTimer) writeNow(); });
  window.addEventListener('beforeunload', (event) => {
    if (leaving) return;
    if (writeTimer) writeNow();
    const { files } = describe();
    if (!writing && files.every((file) => file.saved) && unkept(files).length === 0) return;
    event.preventDefault();
    event.returnValue = ''; // older browsers ask only when it is set
  });
}

// Reloads the page to take the project another tab kept, the person
// having chosen so: the page asks nothing more as it goes.
export function reloadKept() {
  leaving = true;
  window.location.reload();
}

// Reads the session kept by an earlier visit and gives take() what it
// holds, { current, files } with each file as { name, bytes, text, lineEnd,
// saved, echo } (bytes: the file as opened, or null once edited) and current the
// index of the one shown, or null when nothing is kept; take() tells
// whether the page shows them. Nothing is written until then, so that what
// the page shows before does not take the kept files' place. Settles once
// done.
export function restore(take) {
  reading = readKept().then((found) => {
    kept = found ? { stamp: stampOf(found.session), when: found.session.when || 0 } : { stamp: null, when: 0 };
    ++keptChanges;
    if (take(found && { current: found.current, files: found.files })) {
      // The page shows what is kept: nothing to write until it changes, so
      // that opening it in another tab tells no other page of a change.
      clearTimeout(writeTimer);
      writeTimer = 0;
      unwritten = false;
      keptFiles = new WeakSet(describe().files.map((file) => file.record));
    }
  }).finally(() => { reading = null; });
  return reading;
}

async function readKept() {
  const found = [];
  try {
    const kept = await readDatabase();
    if (kept) found.push(kept);
  } catch { /* no IndexedDB here: localStorage may hold it */ }
  try {
    const kept = readLocally();
    if (kept) found.push(kept);
  } catch { /* none there either */ }
  if (found.length === 0) return null;
  found.sort((a, b) => (b.session.when || 0) - (a.session.when || 0));
  const { session, files } = found[0];
  return { session, current: Math.max(0, session.files.indexOf(session.current)), files };
}

// A change of the files (a list, a text, a name, /D): kept a moment later;
// now: at once (a file added).
export const listChanged = (now = false) => changed(now);

// The bytes Save source writes for a file ({ bytes, text(), lineEnd }).
export function bytesToSave({ bytes, text, lineEnd }) {
  if (bytes) return bytes;
  const body = text();
  return bytesOf(lineEnd === '\n' ? body : body.replace(/\n/g, lineEnd));
}

// For tests and scripts: writes the source now, and settles once it is written.
export async function flush() {
  if (reading) await reading;
  writeNow();
  while (writing) await writing;
}
