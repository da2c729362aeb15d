// Puts the browser page together: the page template with its style, the
// translator's script (WebAssembly inside) with the code of the thread it
// runs on (src/worker.js), which the page also starts on its own thread for
// the colours (src/colours.js), the code of the comparison's thread
// (src/comparer.js), the page's code (src/main.js and
// the modules it imports, CodeMirror's among them, bundled by esbuild from
// node_modules, which `npm ci` installs from package-lock.json) and the
// examples (every .inp of the examples folder) written into it, so that the one file works from disk without a
// server.
// Usage: node build_page.js WEB_DIR MODULE_JS EXAMPLES_DIR OUTPUT_HTML
'use strict';
const fs = require('fs');
const path = require('path');

const [webDir, moduleJs, examplesDir, outputHtml] = process.argv.slice(2);
if (!outputHtml) {
  console.error('usage: node build_page.js WEB_DIR MODULE_JS EXAMPLES_DIR OUTPUT_HTML');
  process.exit(2);
}

let esbuild;
try {
  esbuild = require(path.join(webDir, 'node_modules', 'esbuild'));
} catch {
  console.error('esbuild is missing: run npm ci in ' + webDir);
  process.exit(1);
}

const read = (file) => fs.readFileSync(file, 'utf8');
// Inside a script element, "</script" would end it early.
const asScript = (code) => code.replace(/<\/script/gi, '<\\/script');

// One script, minified, with no comments kept; the licences of the packages
// bundled go into the page once each, below.
const bundle = (entry) => esbuild.buildSync({
  entryPoints: [path.join(webDir, 'src', entry)],
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  legalComments: 'none',
  write: false,
  metafile: true,
  logLevel: 'warning',
});
// The two sides of the bridge agree: every function translator.js calls is
// one the module exports (web_entry.cpp's EMSCRIPTEN_KEEPALIVE), and every
// one it exports is called.
function checkBridge(moduleCode) {
  const names = (text, pattern) => new Set(Array.from(text.matchAll(pattern), (found) => found[1]));
  const exported = names(moduleCode, /Module\["(_vk_\w+)"\]/g);
  const called = names(read(path.join(webDir, 'src', 'translator.js')), /engine\.(_vk_\w+)/g);
  const faults = [];
  for (const name of called) if (!exported.has(name)) faults.push('translator.js calls ' + name + ', which the module does not export');
  for (const name of exported) if (!called.has(name)) faults.push('the module exports ' + name + ', which translator.js never calls');
  if (faults.length > 0) {
    console.error('build_page.js: the bridge to the translator does not agree with itself:\n  ' + faults.join('\n  '));
    process.exit(1);
  }
}
checkBridge(read(moduleJs));

const bundled = bundle('main.js');
const pageCode = bundled.outputFiles[0].text;
// The translator's thread: the emscripten module, then worker.js. The page
// keeps it as the text of a script element that does not run, and starts a
// worker from it; the module alone, its first moduleEnd characters (the
// element's text starts with a line end), once more on its own thread.
const moduleCode = asScript(read(moduleJs));
const workerCode = moduleCode + '\n' + asScript(bundle('worker.js').outputFiles[0].text);
const moduleEnd = 1 + moduleCode.length;
// The comparison's thread, kept and started the same way.
const comparerCode = bundle('comparer.js').outputFiles[0].text;

// Each package in the bundle and its licence file: packages with the same
// licence text are named together, in one comment at the end of the page.
function licences() {
  const byText = new Map();
  for (const input of Object.keys(bundled.metafile.inputs)) {
    const found = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
    if (!found) continue;
    const dir = path.join(webDir, 'node_modules', found[1]);
    const file = fs.readdirSync(dir).find((name) => /^licen[cs]e/i.test(name));
    if (!file) throw new Error(found[1] + ' has no licence file');
    const text = fs.readFileSync(path.join(dir, file), 'utf8').trim().replace(/--/g, '- -');
    if (!byText.has(text)) byText.set(text, new Set());
    byText.get(text).add(found[1]);
  }
  const parts = [];
  for (const [text, names] of byText) parts.push(Array.from(names).sort().join(', ') + ':\n\n' + text);
  return '<!--\nThe page bundles these packages, under these licences.\n\n' + parts.join('\n\n') + '\n-->\n';
}

// The examples: every source of the examples folder (NAME.inp), in the
// order of their names; the page lists them so, and starts with the first.
const examples = {};
for (const name of fs.readdirSync(examplesDir).filter((file) => file.endsWith('.inp')).sort()) {
  examples[name] = fs.readFileSync(path.join(examplesDir, name)).toString('base64');
}

let page = read(path.join(webDir, 'page.html'));
const parts = [
  ['<link rel="stylesheet" href="page.css">', '<style>\n' + read(path.join(webDir, 'page.css')) + '</style>'],
  ['<script type="text/plain" id="translator-code" src="worker.js"></script>',
    '<script type="text/plain" id="translator-code" data-module-end="' + moduleEnd + '">\n' + workerCode + '\n</script>\n'
    + '<script type="text/plain" id="comparer-code">\n' + asScript(comparerCode) + '\n</script>'],
  ['<script src="examples.js"></script>',
    '<script>\nwindow.VARNOSKE_EXAMPLES = ' + JSON.stringify(examples) + ';\n</script>'],
  ['<script src="page.js"></script>', '<script>\n' + asScript(pageCode) + '\n</script>'],
];
for (const [marker, content] of parts) {
  const at = page.indexOf(marker);
  if (at === -1) throw new Error('page.html lacks ' + marker);
  page = page.slice(0, at) + content + page.slice(at + marker.length);
}
page += licences();

// The page loads nothing from anywhere: no address of another host in it.
// The one exception is the SVG namespace name that the editors' drawn
// images carry (xmlns="http://www.w3.org/2000/svg"): a name, never fetched.
const SVG_NAMESPACE = /xmlns=(["'])http:\/\/www\.w3\.org\/2000\/svg\1/g;
const address = page.replace(SVG_NAMESPACE, '').match(/\b(?:https?|wss?|ftp):\/\/[^\s"'<>)]*/i);
if (address) throw new Error('the page names an address: ' + address[0]);

// What each package adds to the page's script, and the translator's
// thread (the emscripten module with its WebAssembly, and worker.js).
function shares() {
  const bytes = new Map();
  for (const [input, { bytesInOutput }] of Object.entries(Object.values(bundled.metafile.outputs)[0].inputs)) {
    const found = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
    const name = found ? found[1] : 'the page\'s own modules';
    bytes.set(name, (bytes.get(name) || 0) + bytesInOutput);
  }
  bytes.set('the translator\'s thread', workerCode.length);
  bytes.set('the comparison\'s thread', comparerCode.length);
  return Array.from(bytes, ([name, n]) => '  ' + name + ': ' + (n / 1024).toFixed(1) + ' KB').join('\n');
}

// The page stays small enough to pass around as a file.
const PAGE_BUDGET = 700 * 1024;
const size = Buffer.byteLength(page, 'utf8');
if (size > PAGE_BUDGET) throw new Error('the page is ' + size + ' bytes, past its budget of ' + PAGE_BUDGET + '\n' + shares());

// The bundle escapes every character beyond ASCII; the page is ASCII.
fs.writeFileSync(outputHtml, page, 'utf8');
console.log(outputHtml + ': ' + size + ' bytes, of them\n' + shares());
