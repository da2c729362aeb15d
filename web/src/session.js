// The sources kept in the browser's storage as they change, so that a
// reload, a closed tab or a crash loses nothing: of each file of the
// project its name, its text (or, while it is unedited, the bytes as
// opened) and whether a file holds it as it stands. The page restores them
// when it opens again. The kept session is the list of files and the one
// shown.
//
// IndexedDB holds it (it takes far more than localStorage's 5 MB or so);
// where IndexedDB is missing or refuses it, localStorage; where neither
// takes it, the page says that the source is not kept. The pane's text is
// never touched by any of it.
//
// Save source gives the file back: unedited, the bytes as opened; edited,
// the text one byte a character (Latin-1), with the line ends the file had
// when opened, or CR LF for typed text.
import { bytesOf, latin1 } from './bytes.js';

const DATABASE = 'varnoske';
const FILES = 'files';        // object store: one record a file, by its id
const SESSION = 'session';    // object store: the record 'open', { files: [id...], current: id, when }
const LOCAL_PREFIX = 'varnoske.'; // localStorage keys: 'varnoske.session' and 'varnoske.file.ID'
const fileId = (index) => 'file' + index; // a file's id: its place in the list
const KEEP_AFTER_MS = 400;    // a pause in typing before the source is written away

// Every file's state stands in its record (files.js); describe() tells it.
let describe = null;          // () => { current, files: [{ name, bytes: Uint8Array or null once edited, text(), lineEnd, saved, echo }] }
let say = null;               // (where, words): 'indexeddb', 'localstorage' or 'none', and what the page shows
let pending = 0;              // timer of a write waiting for a pause
let writing = null;           // the write under way, a promise
let again = false;            // another change came while a write was under way
let database = null;          // the open IndexedDB connection, a promise; null: not opened yet
let reading = null;           // the reading of the kept session, a promise; nothing is written while it goes on

// The line end a file's bytes use first: CR LF, CR or LF; CR LF when it has none.
export function lineEndOf(bytes) {
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 0x0a) return '\n';
    if (bytes[i] === 0x0d) return bytes[i + 1] === 0x0a ? '\r\n' : '\r';
  }
  return '\r\n';
}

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

// One transaction over both stores; act(files, session) asks for what it needs.
async function inDatabase(mode, act) {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([FILES, SESSION], mode);
    let result;
    tx.oncomplete = () => resolve(result);
    tx.onabort = () => reject(tx.error || new Error('the write was given up'));
    tx.onerror = () => {}; // the abort that follows tells
    try {
      act(tx.objectStore(FILES), tx.objectStore(SESSION), (value) => { result = value; });
    } catch (error) {
      try { tx.abort(); } catch { /* already over */ }
      reject(error);
    }
  });
}

const putInDatabase = (session, kept) => inDatabase('readwrite', (files, sessions) => {
  files.clear();
  kept.forEach((file, index) => files.put(file, fileId(index)));
  sessions.put(session, 'open');
});

const clearDatabase = () => inDatabase('readwrite', (files, sessions) => {
  files.clear();
  sessions.clear();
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

// The bytes go in as one character a byte, the text as it is.
function putLocally(session, kept) {
  clearLocally();
  kept.forEach((file, index) => {
    const stored = { ...file, bytes: file.bytes ? latin1(file.bytes) : null };
    localStorage.setItem(LOCAL_PREFIX + 'file.' + fileId(index), JSON.stringify(stored));
  });
  localStorage.setItem(LOCAL_PREFIX + 'session', JSON.stringify(session));
}

function clearLocally() {
  try {
    for (const key of Object.keys(localStorage)) if (key.startsWith(LOCAL_PREFIX)) localStorage.removeItem(key);
  } catch { /* no localStorage: nothing kept there */ }
}

function readLocally() {
  const session = JSON.parse(localStorage.getItem(LOCAL_PREFIX + 'session') || 'null');
  if (!session || !Array.isArray(session.files)) return null;
  const files = session.files.map((id) => JSON.parse(localStorage.getItem(LOCAL_PREFIX + 'file.' + id) || 'null'));
  if (files.some((file) => !file)) return null;
  for (const file of files) if (file.bytes !== null) file.bytes = bytesOf(file.bytes);
  return { session, files };
}

// --- Keeping ------------------------------------------------------------------

// The records of the files as they stand, and the index of the one shown.
function fileRecords() {
  const { current, files } = describe();
  const records = files.map((file) => ({
    name: file.name, bytes: file.bytes, text: file.bytes ? null : file.text(),
    lineEnd: file.lineEnd, saved: file.saved, echo: file.echo,
  }));
  return { current, records };
}

// Writes the sources away: IndexedDB, else localStorage, else nowhere, and
// says which. The other store's copy goes, so that only the newest is kept.
async function write() {
  const { current, records } = fileRecords();
  const ids = records.map((file, index) => fileId(index));
  const session = { files: ids, current: ids[current], when: Date.now() };
  const size = records.reduce((sum, file) => sum + (file.bytes ? file.bytes.length : file.text.length), 0);
  let refusal; // why the browser refused the last store tried
  try {
    await putInDatabase(session, records);
    clearLocally();
    say('indexeddb', 'Kept in this browser.');
    return;
  } catch (error) {
    refusal = error;
  }
  try {
    putLocally(session, records);
    clearDatabase().catch(() => {});
    say('localstorage', 'Kept in this browser.');
    return;
  } catch (error) {
    if (!refusal || refusal.name !== 'QuotaExceededError') refusal = error;
  }
  clearLocally();
  clearDatabase().catch(() => {});
  const tooLarge = refusal && refusal.name === 'QuotaExceededError';
  say('none', tooLarge
    ? 'Not kept: the ' + (records.length > 1 ? 'files' : 'source') + ' (' + (size / 1048576).toFixed(1) + ' MB) is larger than this browser\'s storage allows. Save source keeps it in a file.'
    : 'Not kept: this browser refuses the page its storage (' + (refusal ? refusal.message || refusal.name : 'none') + '). Save source keeps it in a file.');
}

// Writes now, one write at a time; a change during a write writes again after it.
function writeNow() {
  clearTimeout(pending);
  pending = 0;
  if (!describe) return Promise.resolve();
  if (reading) return reading.then(writeNow);
  if (writing) {
    again = true;
    return writing;
  }
  writing = write().catch((error) => say('none', 'Not kept: ' + error.message)).finally(() => {
    writing = null;
    if (again) {
      again = false;
      writeNow();
    }
  });
  return writing;
}

// After a change: a write once the typing pauses.
function changed() {
  clearTimeout(pending);
  pending = setTimeout(writeNow, KEEP_AFTER_MS);
}

// Starts keeping: describe() tells the files as they stand, say(where, words)
// tells the page where it is kept. Leaving the page (or hiding it) writes at
// once; closing or reloading it while a file does not hold the source as it
// stands asks first.
export function startKeeping(describeFile, tell) {
  describe = describeFile;
  say = tell;
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden' && pending) writeNow(); });
  window.addEventListener('pagehide', () => { if (pending) writeNow(); });
  window.addEventListener('beforeunload', (event) => {
    if (pending) writeNow();
    if (describe().files.every((file) => file.saved)) return;
    event.preventDefault();
    event.returnValue = ''; // older browsers ask only when it is set
  });
}

// Reads the session kept by an earlier visit and gives take() what it
// holds, { current, files } with each file as { name, bytes, text, lineEnd,
// saved, echo } (bytes: the file as opened, or null once edited) and current the
// index of the one shown, or null when nothing is kept; take() tells
// whether the page shows them. Nothing is written until then, so that what
// the page shows before does not take the kept files' place. Settles once
// done.
export function restore(take) {
  reading = readKept().then(take).finally(() => { reading = null; });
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
  return { current: Math.max(0, session.files.indexOf(session.current)), files };
}

// A change of the files (a list, a text, a name, /D): kept a moment later.
export const listChanged = () => changed();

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
