// Lists the exports of the page's modules (web/src) that nothing imports:
// no other module, no test file of web/test and not build_page.js. Run from
// the repository: node tools/unused-exports.mjs. Prints file and name, one
// a line, and exits 1 when it found any.
import fs from 'node:fs';
import path from 'node:path';

const SOURCES = 'web/src';
const readers = [
  ...fs.readdirSync(SOURCES).filter((f) => f.endsWith('.js')).map((f) => path.join(SOURCES, f)),
  ...fs.readdirSync('web/test').filter((f) => f.endsWith('.mjs')).map((f) => path.join('web/test', f)),
  'web/build_page.js',
];
const text = new Map(readers.map((file) => [file, fs.readFileSync(file, 'utf8')]));
const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Whether reader uses name as module (a file name such as names.js) exports it.
function uses(reader, module, name) {
  const from = `from '[^']*/${escape(module)}'`;
  const source = text.get(reader);
  // import { a, b as c } from './module' and export { a } from './module'
  for (const [, names] of source.matchAll(new RegExp(`(?:import|export) \\{([^}]*)\\} ${from}`, 'g'))) {
    if (names.split(',').some((part) => part.trim().split(/\s+as\s+/)[0] === name)) return true;
  }
  // import * as ns from './module': ns.name, or const { name } = ns
  for (const [, ns] of source.matchAll(new RegExp(`import \\* as (\\w+) ${from}`, 'g'))) {
    if (new RegExp(`\\b${ns}\\.${name}\\b|\\{[^}]*\\b${name}\\b[^}]*\\} = ${ns}\\b`).test(source)) return true;
  }
  return false;
}

let found = 0;
for (const file of readers.filter((f) => f.startsWith(SOURCES))) {
  const module = path.basename(file);
  const exported = [...text.get(file).matchAll(/^export (?:async )?(?:function\*? ?|const |let |class )(\w+)/gm)].map((m) => m[1]);
  for (const name of exported) {
    if (readers.some((reader) => reader !== file && uses(reader, module, name))) continue;
    console.log(`${file} ${name}`);
    ++found;
  }
}
process.exitCode = found > 0 ? 1 : 0;
