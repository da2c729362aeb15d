// The page's own modules in this process, without a browser: bundled from
// web/src by esbuild (from the page's packages), as the page's build bundles
// them, and the translator they talk to started from the page as built, as
// the page and its translator's thread start it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import vm from 'node:vm';
import { pathToFileURL } from 'node:url';
import { root, pagePath } from './native.mjs';

// The named exports of the page's modules (source: an ES module's text in
// web/src, such as "export { latin1 } from './bytes.js';"), with
// CodeMirror's StringStream, which reads a line as the editor does.
export async function pageModules(source) {
  const esbuild = createRequire(path.join(root, 'web', 'package.json'))('esbuild');
  const built = esbuild.buildSync({
    stdin: { contents: source + "\nexport { StringStream } from '@codemirror/language';", resolveDir: path.join(root, 'web', 'src') },
    bundle: true, format: 'esm', platform: 'node', write: false, logLevel: 'warning',
  });
  return import('data:text/javascript;base64,' + Buffer.from(built.outputFiles[0].text).toString('base64'));
}

// The script of the translator's thread as the page carries it, and where
// the emscripten module in front of it ends.
function translatorScript() {
  assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: run make web`);
  const html = fs.readFileSync(pagePath, 'utf8');
  const [, end, code] = /<script[^>]*id="translator-code" data-module-end="(\d+)"[^>]*>([\s\S]*?)<\/script>/.exec(html);
  return { code, moduleEnd: Number(end) };
}

// A context in which a script runs as on a worker's thread; postMessage:
// what it sends.
function workerContext(postMessage) {
  const context = { TextDecoder, TextEncoder, WebAssembly, performance, location: { href: pathToFileURL(pagePath).href },
    importScripts() {}, postMessage };
  context.self = context;
  return vm.createContext(context);
}

// The emscripten module's factory (createVarnoske), as the page takes it
// from the script it carries.
export function translatorModule() {
  const { code, moduleEnd } = translatorScript();
  return vm.runInContext(code.slice(0, moduleEnd) + '\ncreateVarnoske', workerContext(() => {}));
}

// The translator's thread, started here from the script the page carries:
// its ready message and a function that answers one request.
export async function translatorThread() {
  let hear = null;
  const context = workerContext((data) => hear(data));
  const ready = await new Promise((heard) => {
    hear = heard;
    vm.runInContext(translatorScript().code, context);
  });
  assert.equal(ready.kind, 'ready', ready.error);
  const ask = (request) => {
    let answer = null;
    hear = (data) => { answer = data; };
    context.onmessage({ data: request });
    return answer;
  };
  return { ready, ask };
}

// The page's two notations with what the translator tells of itself
// (startTranslator's description), as the page makes them (colours.js), and
// the page's modules they come from.
export async function pageNotations() {
  const modules = await pageModules("export { notations } from './notations.js';\n" +
    "export { startTranslator, lineTokens } from './translator.js';");
  const description = await modules.startTranslator(translatorModule());
  return { ...modules, description, ...modules.notations(description, modules.lineTokens) };
}

// The tokens of each line, { kind, text, at }, read in order by a
// notation (its language first), its state carried from line to line.
export function tokensOf([language], StringStream, lines) {
  const parser = language.streamParser;
  const state = parser.startState(8);
  return lines.map((line) => {
    const found = [];
    const stream = new StringStream(line, 8, 8);
    while (!stream.eol()) {
      stream.start = stream.pos;
      const kind = parser.token(stream, state);
      found.push({ kind, text: line.slice(stream.start, stream.pos), at: stream.start });
    }
    return found;
  });
}
