// What both browser test files share: the paths of the page and the native
// programs (from the environment, else the builds' own places), and the
// native program run on a source, against which the page is compared.
//
//   VARNOSKE_PAGE        the page                   build-web/varnoske.html
//   VARNOSKE_NATIVE      the native program         build-web-native/varnoske
//   VARNOSKE_GEN_SOURCE  the bench's generator      build-web-native/bench/varnoske_gen_source
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const fromRoot = (variable, fallback) => path.resolve(root, process.env[variable] || fallback);
export const pagePath = fromRoot('VARNOSKE_PAGE', 'build-web/varnoske.html');
export const nativeProgram = fromRoot('VARNOSKE_NATIVE', 'build-web-native/varnoske');
export const generator = fromRoot('VARNOSKE_GEN_SOURCE', 'build-web-native/bench/varnoske_gen_source');

export const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');
export const exampleBytes = (name) => fs.readFileSync(path.join(root, 'examples', name));

// The native program over the given bytes, saved as fileName in a fresh folder
// and run as `varnoske fileName NAME.out [/D]`: its console, its standard
// error and its output file.
export function runNative(bytes, fileName, echo = false) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoske-native-'));
  try {
    fs.writeFileSync(path.join(dir, fileName), bytes);
    const stem = fileName.includes('.') ? fileName.slice(0, fileName.lastIndexOf('.')) : fileName;
    const args = [fileName, stem + '.out'].concat(echo ? ['/D'] : []);
    const run = spawnSync(nativeProgram, args, { cwd: dir, input: Buffer.alloc(0), maxBuffer: 1 << 30 });
    assert.equal(run.status, 0, latin1(run.stderr));
    return {
      console: latin1(run.stdout),
      diagnostics: latin1(run.stderr),
      output: fs.readFileSync(path.join(dir, stem.toUpperCase() + '.OUT')),
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Run in the page: a bare text area holding the page's source, the caret in
// its middle, the focus in it: the floor an editor's key press is measured
// against.
export function putBareTextArea() {
  const area = document.createElement('textarea');
  area.id = 'bare';
  area.style.cssText = 'position:fixed;left:0;top:0;width:600px;height:400px;z-index:10;font:13px monospace';
  area.value = window.varnoske.source();
  document.body.append(area);
  const middle = area.value.length >> 1;
  area.focus();
  area.setSelectionRange(middle, middle);
}

// The entries of a ZIP, read with Node's own zlib from the local headers:
// { name: bytes }. Stored (0) and deflated (8) entries only.
export function unzip(zip) {
  const entries = {};
  for (let at = 0; zip.readUInt32LE(at) === 0x04034b50;) {
    const method = zip.readUInt16LE(at + 8);
    const size = zip.readUInt32LE(at + 18);
    const nameLength = zip.readUInt16LE(at + 26);
    const extraLength = zip.readUInt16LE(at + 28);
    // A name in UTF-8 says so in its flags (bit 11); otherwise one byte a character.
    const name = zip.toString((zip.readUInt16LE(at + 6) & 0x800) !== 0 ? 'utf8' : 'latin1', at + 30, at + 30 + nameLength);
    const start = at + 30 + nameLength + extraLength;
    const data = zip.subarray(start, start + size);
    entries[name] = method === 8 ? zlib.inflateRawSync(data) : Buffer.from(data);
    at = start + size;
  }
  return entries;
}
