// The page's side of the translator, which runs on a thread of its own: a
// Web Worker made from the script the page carries in #translator-code (the
// emscripten module with the WebAssembly inside, then worker.js), through a
// Blob URL, so that the page still works from disk with no server. Requests
// go one at a time; the answers come back as plain objects.

let worker = null;

// Starts the worker. ready(description) when it is, with what the
// translator tells once ({ vocabulary, classes, faults, warningKinds }:
// translator.js's startTranslator), result(answer) for each answer,
// apart(answer) for each of a file not shown, progress({ version, done, of })
// while a long run of the file shown goes on (lines read of lines),
// failed(reason) when it cannot start.
export function startTranslation({ ready, result, apart, progress, failed }) {
  const code = document.getElementById('translator-code').textContent;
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
    } else if (data.kind === 'apart') {
      apart(data);
    } else if (data.kind === 'progress') {
      progress(data);
    } else if (data.kind === 'failed') {
      failed(data.error);
    } else {
      result(data);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failed(event.message || 'the translator stopped');
  };
}

// Asks for one translation: { version, name, echo } and bytes or text; with
// apart (an id), of a file not shown.
export const requestTranslation = (request) => worker.postMessage(request);
