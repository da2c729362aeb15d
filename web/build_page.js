// Puts the browser page together: the page template with its style, the
// translator's script (WebAssembly inside), the page's two scripts and the
// two examples written into it, so that the one file works from disk without
// a server.
// Usage: node build_page.js WEB_DIR MODULE_JS EXAMPLES_DIR OUTPUT_HTML
'use strict';
const fs = require('fs');
const path = require('path');

const [webDir, moduleJs, examplesDir, outputHtml] = process.argv.slice(2);
if (!outputHtml) {
  console.error('usage: node build_page.js WEB_DIR MODULE_JS EXAMPLES_DIR OUTPUT_HTML');
  process.exit(2);
}

const read = (file) => fs.readFileSync(file, 'latin1');
// Inside a script element, "</script" would end it early.
const asScript = (code) => code.replace(/<\/script/gi, '<\\/script');

const examples = {};
for (const name of ['blink.inp', 'traffic.inp']) {
  examples[name] = fs.readFileSync(path.join(examplesDir, name)).toString('base64');
}

let page = read(path.join(webDir, 'page.html'));
const parts = [
  ['<link rel="stylesheet" href="page.css">', '<style>\n' + read(path.join(webDir, 'page.css')) + '</style>'],
  ['<script src="varnoske_web.js"></script>', '<script>\n' + asScript(read(moduleJs)) + '\n</script>'],
  ['<script src="examples.js"></script>',
    '<script>\nwindow.VARNOSKE_EXAMPLES = ' + JSON.stringify(examples) + ';\n</script>'],
  ['<script src="lines.js"></script>', '<script>\n' + asScript(read(path.join(webDir, 'lines.js'))) + '</script>'],
  ['<script src="page.js"></script>', '<script>\n' + asScript(read(path.join(webDir, 'page.js'))) + '</script>'],
];
for (const [marker, content] of parts) {
  const at = page.indexOf(marker);
  if (at === -1) throw new Error('page.html lacks ' + marker);
  page = page.slice(0, at) + content + page.slice(at + marker.length);
}

// The page loads nothing from anywhere: no address of another host in it.
const address = page.match(/\b(?:https?|wss?|ftp):\/\/[^\s"'<>)]*/i);
if (address) throw new Error('the page names an address: ' + address[0]);

fs.writeFileSync(outputHtml, page, 'latin1');
console.log(outputHtml + ': ' + page.length + ' bytes');
