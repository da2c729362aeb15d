// The page's side of the translator, which runs on a thread of its own: a
// Web Worker made from the script the page carries in #translator-code (the
// emscripten module with the WebAssembly inside, then worker.js), through a
// Blob URL, so that the page still works from disk with no server. Requests
// go one at a time; the answers come back as plain objects.
import { $ } from './dom.js';

let worker = null;
const links = new Map(); // links sent to be read, by id: what settles each
let linkIds = 0;

// Starts the worker. ready({ faults }) when it is, with the translator's
// fault table (translator.js's startTranslator), result(answer) for each answer,
// background(answer) for each of a file not shown, progress({ version, done, of })
// while a long run of the file shown goes on (lines read of lines),
// failed(reason) when it cannot start.
export function startTranslation({ ready, result, background, progress, failed }) {
  const code = $('translator-code').textContent;
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  try {
    worker = new Worker(url);
  } catch (error) {
    failed(String(error));
    return;
  }
  worker.onmessage = ({ data }) => {
    if (data.kind === 'ready') {
      URL.revokeObjectURL(url);
      ready(data);
    } else if (data.kind === 'background') {
      background(data);
    } else if (data.kind === 'progress') {
      progress(data);
    } else if (data.kind === 'link') {
      links.get(data.id)(data.found);
      links.delete(data.id);
    } else if (data.kind === 'failed') {
      failed(data.error);
    } else {
      result(data);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failed(event.message || 'the translator stopped');
    for (const settle of links.values()) settle({ reason: 'the translator, which reads links, stopped' });
    links.clear();
  };
}

// Asks for one translation: { version, name, echo } and bytes or text; with
// background (an id), of a file not shown.
export const requestTranslation = (request) => worker.postMessage(request);

// Reads a shared link's fragment on the translator's thread: a promise of
// what share.js's readLink finds in it.
export function readLinkOnWorker(hash) {
  if (!worker) return Promise.resolve({ reason: 'the translator, which reads links, could not be started' });
  const id = ++linkIds;
  worker.postMessage({ kind: 'link', id, hash });
  return new Promise((settle) => links.set(id, settle));
}
