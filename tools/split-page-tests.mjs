#!/usr/bin/env node
// Cuts the page's browser tests, web/test/playground.test.mjs, into files by
// feature, web/test/FEATURE.test.mjs: each file a line that says what it
// tests, the import of what it uses from harness.mjs, and its top-level
// describe blocks, moved as they stand (their comments with them) and in
// their order. The table below says which describe goes to which file.
//
//   node tools/split-page-tests.mjs          split, check, delete the old file
//   node tools/split-page-tests.mjs --plan   only say where each block would go
//
// It stops, writing nothing, at a describe the table does not name, at
// top-level code that is neither a describe nor named for the harness, and
// at a feature file that is already there. After writing, it lists the
// tests (describe > test) of the old file and of the new ones, each file
// loaded with node:test replaced by a recorder that runs no test and opens
// no browser, and deletes playground.test.mjs only when both lists are the
// same. It reads JavaScript with ESLint's parser (web's npm packages: make
// web or make lint installs them).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// Where each top-level describe goes: the file, the line that heads it, and
// the names of its describe blocks. A block another branch adds needs a row
// here (the script names it).
const FILES = [
  ['examples.test.mjs', 'The examples and any bytes or file: the program\'s output, console and saved file, byte for byte.',
    ['the examples', 'bytes, not text', 'nothing silent', 'any file, bounded', 'the page']],
  ['faults.test.mjs', 'Faults and warnings, and each source line paired with its output lines.',
    ['faults', 'source lines and their output lines', 'any number of faults']],
  ['project.test.mjs', 'Files and their names, and a project of several files.',
    ['files and names', 'names beyond Latin-1', 'a whole project', 'a project at hand']],
  ['editors.test.mjs', 'The editors: their colours, search, undo, pointing and tooltips.',
    ['the editors', 'the colours and the translator', 'smaller mends']],
  ['keys.test.mjs', 'The keyboard, the keys dialog and the settings.',
    ['keyboard and labels', 'keys and settings']],
  ['room.test.mjs', 'Room to read on every screen, from a phone to a desktop.',
    ['room on every screen']],
  ['storage.test.mjs', 'Nothing lost: the source kept in the browser, whatever its storage does.',
    ['nothing lost']],
  ['large.test.mjs', 'Large sources: the program\'s output at any size, and the figures of the goals.',
    ['a large source']],
  ['thread.test.mjs', 'The translator\'s own thread, the hooks for scripts, and never a stale result shown as current.',
    ['the translator on its own thread', 'never an old result shown as current', 'hooks that hold']],
  ['compare.test.mjs', 'The output compared with a reference, and its counts at any size.',
    ['compare', 'compare: exact counts at any size']],
  ['links.test.mjs', 'Links to share a source: written, read, checked and refused.',
    ['a link to share']],
  ['edges.test.mjs', 'The edges users met: renames, the names saved, Copy output on a stale output, files kept across a reload, the stand-in example, the bar\'s keys.',
    ['the edges users met']],
  ['accessibility.test.mjs', 'What is heard, axe-core, contrast and forced colours.',
    ['heard as well as seen', 'readable everywhere']],
];

// Top-level code other than a describe that goes to harness.mjs, exported
// there for the feature files: each by the name it declares, or an import by
// "import SOURCE": the helpers the comparison's tests and the large source's figures share.
const TO_HARNESS = ['lineDistance', 'seededRandom', 'outputLines', 'grouped', 'countShown', 'compareWithLines', 'watchLongest'];

const LONGEST = 600; // lines a feature file should stay within; a longer one is named

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const testDir = path.join(root, 'web', 'test');
const OLD = 'playground.test.mjs';
const HARNESS = 'harness.mjs';

function stop(...lines) {
  console.error(['split-page-tests: stopped.', ...lines].join('\n  '));
  process.exit(1);
}

// ESLint (web's own, pinned by web/package-lock.json): its parser, and its
// rules to find the harness names a file uses and any it lacks.
function eslint() {
  const web = createRequire(path.join(root, 'web', 'package.json'));
  try {
    return { Linter: web('eslint').Linter, globals: web('globals') };
  } catch {
    return stop('ESLint is not installed in web/node_modules: run make web (or make lint) first.');
  }
}
const { Linter, globals } = eslint();
const linter = new Linter({ configType: 'flat' });
const languageOptions = { ecmaVersion: 'latest', sourceType: 'module', globals: { ...globals.node, ...globals.browser } };

function lint(code, file, rules = {}) {
  const messages = linter.verify(code, [{ languageOptions, rules }], { filename: file });
  const fatal = messages.find((message) => message.fatal);
  if (fatal) stop(`${file}:${fatal.line}: ${fatal.message}`);
  return messages;
}

function parse(code, file) {
  lint(code, file);
  return linter.getSourceCode().ast;
}

const lineOf = (code, at) => code.slice(0, at).split('\n').length;
const firstLine = (code, node) => code.slice(node.range[0]).split('\n')[0].slice(0, 100);

// The top-level statements of a file, each with its text: from the end of
// the one before (after its line) to the end of its own line, its comments
// included, the blank lines before it left out.
function statementsOf(code, file) {
  const ast = parse(code, file);
  let from = 0;
  return ast.body.map((node) => {
    const lineEnd = code.indexOf('\n', node.range[1]);
    const to = lineEnd < 0 ? code.length : lineEnd + 1;
    const text = code.slice(from, to).replace(/^(?:[ \t]*\n)+/, '');
    const start = node.range[0] - (to - text.length);
    from = to;
    return { node, text, start, line: lineOf(code, node.range[0]) };
  });
}

// The name of a top-level describe block, or null for any other statement.
function describeName(node) {
  const call = node.type === 'ExpressionStatement' ? node.expression : null;
  if (!call || call.type !== 'CallExpression' || call.callee.type !== 'Identifier' || call.callee.name !== 'describe') return null;
  const [name] = call.arguments;
  if (name?.type === 'Literal' && typeof name.value === 'string') return name.value;
  if (name?.type === 'TemplateLiteral' && name.expressions.length === 0) return name.quasis[0].value.cooked;
  return null;
}

// What a statement declares, as TO_HARNESS names it.
function declared(node) {
  if (node.type === 'ImportDeclaration') return ['import ' + node.source.value];
  if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') return [node.id.name];
  if (node.type === 'VariableDeclaration') return node.declarations.flatMap((d) => (d.id.type === 'Identifier' ? [d.id.name] : []));
  return [];
}

// The local names an import brings in.
const importedNames = (node) => node.specifiers.map((specifier) => specifier.local.name);

// Where each statement of the old file goes: a feature file, the harness, or
// nowhere (the import of the harness, which each file gets anew).
function planOf(code) {
  const fileOf = new Map();
  for (const [file, , names] of FILES) {
    for (const name of names) {
      if (fileOf.has(name)) stop(`the table puts '${name}' in both ${fileOf.get(name)} and ${file}`);
      fileOf.set(name, file);
    }
  }
  const plan = { harnessNames: [], toHarness: [], byFile: new Map(FILES.map(([file]) => [file, []])), unknown: [], used: new Set() };
  for (const statement of statementsOf(code, OLD)) {
    const { node } = statement;
    const name = describeName(node);
    if (node.type === 'ImportDeclaration' && node.source.value === './' + HARNESS) {
      plan.harnessNames.push(...importedNames(node));
    } else if (name !== null) {
      if (fileOf.has(name)) {
        plan.byFile.get(fileOf.get(name)).push(statement);
        plan.used.add(name);
      } else {
        plan.unknown.push(`line ${statement.line}: describe('${name}'): add it to a file of the table FILES`);
      }
    } else if (declared(node).length > 0 && declared(node).every((what) => TO_HARNESS.includes(what))) {
      plan.toHarness.push(statement);
    } else {
      const what = declared(node).length > 0 ? declared(node).join(', ') : 'code';
      plan.unknown.push(`line ${statement.line}: ${what}: ${firstLine(code, node)}`
        + (declared(node).length > 0 ? '\n    name it in TO_HARNESS to move it to the harness' : '\n    put it in a describe block, or in the harness by hand'));
    }
  }
  return plan;
}

// The harness with the statements of the old file that go to it: an import
// among its imports, its names exported; a declaration exported at the end.
function harnessWith(harness, statements) {
  if (statements.length === 0) return { text: harness, names: [] };
  const imports = statementsOf(harness, HARNESS).filter(({ node }) => node.type === 'ImportDeclaration');
  const afterImports = harness.indexOf('\n', imports.at(-1).node.range[1]) + 1;
  let head = harness.slice(0, afterImports);
  let tail = harness.slice(afterImports).replace(/\n*$/, '\n');
  const names = [];
  for (const { node, text, start } of statements) {
    if (node.type === 'ImportDeclaration') {
      head += text;
      tail += `export { ${importedNames(node).join(', ')} };\n`;
      names.push(...importedNames(node));
    } else {
      tail += '\n' + text.slice(0, start) + 'export ' + text.slice(start);
      names.push(...declared(node));
    }
  }
  return { text: head + tail, names };
}

function importLine(names) {
  const lines = [];
  let line = 'import {';
  for (const [i, name] of names.entries()) {
    const piece = ' ' + name + (i < names.length - 1 ? ',' : '');
    if (line.length + piece.length > 119) {
      lines.push(line);
      line = ' ';
    }
    line += piece;
  }
  return [...lines, line + ` } from './${HARNESS}';`].join('\n');
}

// A feature file: its heading, the harness names it uses, its blocks.
function featureFile(file, heading, statements, candidates) {
  const body = statements.map(({ text }) => text.replace(/\n*$/, '\n')).join('\n');
  const compose = (names) => `// ${heading}\n${importLine(names)}\n\n${body}`;
  // Every candidate imported, then those ESLint finds unused left out.
  const all = compose(candidates);
  const importEnd = all.indexOf(`from './${HARNESS}';`);
  const lines = all.split('\n');
  const unused = new Set(lint(all, file, { 'no-unused-vars': ['error', { vars: 'all', args: 'none', caughtErrors: 'none' }] })
    .filter((message) => message.ruleId === 'no-unused-vars' && message.line <= lineOf(all, importEnd))
    .map((message) => /^[\w$]+/.exec(lines[message.line - 1].slice(message.column - 1))[0]));
  const text = compose(candidates.filter((name) => !unused.has(name)));
  const undefinedNames = lint(text, file, { 'no-undef': 'error' }).filter((message) => message.ruleId === 'no-undef');
  if (undefinedNames.length > 0) {
    stop(`${file} would use names that neither it nor the harness defines:`,
      ...undefinedNames.map((message) => `line ${message.line}: ${message.message}`));
  }
  return text;
}

// The tests of a file of web/test, "describe > test", listed by loading it
// with node:test replaced by a recorder: no test runs, no browser starts.
function testNames(file) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'split-page-tests-'));
  try {
    fs.writeFileSync(path.join(dir, 'recorder.mjs'), `import fs from 'node:fs';
const names = [];
const within = [];
const hook = () => {};
const block = (name, options, fn) => {
  within.push(name);
  const done = (typeof options === 'function' ? options : fn)?.();
  within.pop();
  if (done && typeof done.then === 'function') throw new Error('describe(' + JSON.stringify(name) + ') is async');
};
const one = (name) => { names.push([...within, name].join(' > ')); };
export const describe = Object.assign(block, { skip: block, only: block, todo: block });
export const suite = describe;
export const test = Object.assign(one, { skip: one, only: one, todo: one });
export const it = test;
export { hook as before, hook as after, hook as beforeEach, hook as afterEach };
export const mock = {};
process.on('exit', () => fs.writeFileSync(process.env.SPLIT_PAGE_TESTS_NAMES, JSON.stringify(names)));
`);
    fs.writeFileSync(path.join(dir, 'hooks.mjs'), `export async function resolve(specifier, context, next) {
  if (specifier === 'node:test') return { url: ${JSON.stringify(pathToFileURL(path.join(dir, 'recorder.mjs')).href)}, shortCircuit: true };
  return next(specifier, context);
}
`);
    fs.writeFileSync(path.join(dir, 'register.mjs'), `import { register } from 'node:module';
register(${JSON.stringify(pathToFileURL(path.join(dir, 'hooks.mjs')).href)});
`);
    const out = path.join(dir, 'names.json');
    const run = spawnSync(process.execPath, ['--import', pathToFileURL(path.join(dir, 'register.mjs')).href, file],
      { cwd: testDir, env: { ...process.env, SPLIT_PAGE_TESTS_NAMES: out }, encoding: 'utf8' });
    if (run.status !== 0 || !fs.existsSync(out)) stop(`listing the tests of ${file} failed:`, run.stderr.trim());
    return JSON.parse(fs.readFileSync(out, 'utf8'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function main() {
  const planOnly = process.argv.includes('--plan');
  const oldPath = path.join(testDir, OLD);
  if (!fs.existsSync(oldPath)) stop(`web/test/${OLD} is not there: split already?`);
  const code = fs.readFileSync(oldPath, 'utf8');
  const plan = planOf(code);
  if (plan.unknown.length > 0) stop(`web/test/${OLD} has top-level code the table does not place (tools/split-page-tests.mjs):`, ...plan.unknown);
  const unusedRows = FILES.flatMap(([, , names]) => names).filter((name) => !plan.used.has(name));
  for (const name of unusedRows) console.log(`note: no describe('${name}') in ${OLD}: its row in the table places nothing`);
  const written = FILES.filter(([file]) => plan.byFile.get(file).length > 0);
  const there = written.map(([file]) => file).filter((file) => fs.existsSync(path.join(testDir, file)));
  if (there.length > 0) stop(`already in web/test, and not overwritten: ${there.join(', ')}`);

  const harnessPath = path.join(testDir, HARNESS);
  const harness = harnessWith(fs.readFileSync(harnessPath, 'utf8'), plan.toHarness);
  const candidates = [...plan.harnessNames, ...harness.names];
  const files = written.map(([file, heading]) => [file, featureFile(file, heading, plan.byFile.get(file), candidates)]);
  for (const [file, text] of files) {
    const lines = text.split('\n').length - 1;
    const blocks = plan.byFile.get(file).map(({ node }) => describeName(node));
    console.log(`${file.padEnd(24)} ${String(lines).padStart(4)} lines${lines > LONGEST ? ' (over ' + LONGEST + ')' : ''}: ${blocks.join('; ')}`);
  }
  for (const { node } of plan.toHarness) console.log(`${HARNESS.padEnd(24)} takes ${declared(node).join(', ')}`);
  if (planOnly) return;

  const before = testNames(OLD);
  fs.writeFileSync(harnessPath, harness.text);
  for (const [file, text] of files) fs.writeFileSync(path.join(testDir, file), text);
  const after = files.flatMap(([file]) => testNames(file));
  const count = (names) => names.reduce((counts, name) => counts.set(name, (counts.get(name) || 0) + 1), new Map());
  const [was, is] = [count(before), count(after)];
  const differ = [...new Set([...before, ...after])].filter((name) => was.get(name) !== is.get(name));
  if (differ.length > 0) {
    stop(`the tests differ: ${before.length} in ${OLD}, ${after.length} in the new files; ${OLD} is left as it was.`,
      ...differ.map((name) => `${name}: ${was.get(name) || 0} before, ${is.get(name) || 0} after`),
      'git checkout web/test and remove the new files to start again.');
  }
  console.log(`test names (describe > test): ${before.length} in ${OLD}, ${after.length} in ${files.length} files: the same`);
  fs.rmSync(oldPath);
  console.log(`removed web/test/${OLD}`);
}

main();
