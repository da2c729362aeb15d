// runs.js under plain node, no browser: the run scheduler against a
// translator the test answers by hand. One request is out at a time, an
// answer for a source changed since is dropped and only the newest shown,
// typing waits for a pause, the stale marks come only when a translation is
// slow (at once for a large source), and the files not shown are translated
// in the background. The scheduler's state lasts the file: the tests run in
// order, each from where the last left it.
import { describe, test, mock, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as runs from '../src/runs.js';
import * as project from '../src/files.js';

const sent = [];   // the requests the translator got, in order
const seen = [];   // what the page was told: ['show', version, count], ['stale', on], ['progress', done]
runs.wireRuns({
  request: (request) => sent.push(request),
  show: (run, { count }) => seen.push(['show', run.version, count]),
  showStale: (on) => seen.push(['stale', on]),
  showProgress: (run) => seen.push(['progress', run.done]),
  started: () => {},
});

// The translator's answer to a request of the file shown.
const answer = (request) => runs.answered({ version: request.version, warnings: [], lineCount: 1, errorCount: 0, output: new Uint8Array(0), outputName: 'A.OUT' });
// Whether a promise has settled, once what is due has run.
async function settled(promise) {
  let done = false;
  promise.then(() => { done = true; });
  await new Promise((resolve) => setImmediate(resolve));
  return done;
}
const edit = (large = false) => { runs.changed(large); runs.translateNow(); };

describe('the run scheduler', () => {
  before(() => {
    mock.timers.enable({ apis: ['setTimeout'] });
    project.add({ name: 'A.INP', bytes: new Uint8Array([0x4e, 0x4f, 0x50]) });
  });
  after(() => mock.timers.reset());

  test('no request goes before the translator is ready and the source kept from before is back', () => {
    edit();
    runs.translatorReady();
    assert.equal(sent.length, 0);
    runs.sourceRestored();
    assert.equal(sent.length, 1);
    assert.deepEqual({ ...sent[0], bytes: [...sent[0].bytes] }, { version: 1, shown: false, name: 'A.INP', echo: false, bytes: [0x4e, 0x4f, 0x50] });
  });

  test('one request out at a time; the answer for a changed source is dropped, the newest shown, and translated() waits for it', async () => {
    const waiting = runs.translated();
    edit();
    edit();
    assert.equal(sent.length, 1, 'a second request went while one was out');
    answer(sent[0]); // version 1, asked for before the two edits
    assert.deepEqual(seen.filter(([kind]) => kind === 'show'), []);
    assert.equal(await settled(waiting), false, 'translated() settled on an old answer');
    assert.equal(sent.length, 2);
    assert.equal(sent[1].version, 3, 'the edits in between were asked for one by one');
    assert.equal(sent[1].shown, false, 'the translator was told the old answer was shown');
    answer(sent[1]);
    assert.deepEqual(seen.filter(([kind]) => kind === 'show'), [['show', 3, 1]]);
    assert.equal(await settled(waiting), true);
    assert.equal(runs.isCurrent(), true);
    assert.equal(project.currentFile().outputName, 'A.OUT', "the shown file's record keeps its answer");
  });

  test('typing is translated once it pauses: one request for a burst of keys', () => {
    seen.length = 0;
    for (let i = 0; i < 5; ++i) {
      runs.changed();
      runs.typed();
      mock.timers.tick(100);
    }
    assert.equal(sent.length, 2, 'a request went while the keys came');
    assert.equal(runs.typingWaits(), true);
    mock.timers.tick(150);
    assert.equal(sent.length, 3);
    assert.equal(sent[2].shown, true);
    assert.equal(runs.typingWaits(), false);
    // The keys took 500 ms: the output shown was stale after 250 ms of them.
    assert.deepEqual(seen, [['stale', true]]);
    answer(sent[2]);
    assert.deepEqual(seen, [['stale', true], ['stale', false], ['show', 8, 2]]);
  });

  test('the stale marks: none for an answer within a moment, after one for a slow one, at once for a large source', () => {
    seen.length = 0;
    edit();
    mock.timers.tick(200);
    answer(sent.at(-1));
    mock.timers.tick(500);
    assert.deepEqual(seen.map(([kind]) => kind), ['show'], 'a quick answer was marked stale');
    seen.length = 0;
    edit();
    mock.timers.tick(249);
    assert.deepEqual(seen, []);
    mock.timers.tick(1);
    assert.deepEqual(seen, [['stale', true]]);
    answer(sent.at(-1));
    seen.length = 0;
    edit(true);
    assert.deepEqual(seen, [['stale', true]], 'a large source was not marked stale at once');
    answer(sent.at(-1));
  });

  test("a long run's progress is told only for the source as it stands, and not once its answer is shown", () => {
    seen.length = 0;
    edit();
    runs.progressed({ version: sent.at(-1).version - 1, done: 100, of: 300 });
    assert.deepEqual(seen, []);
    runs.progressed({ version: sent.at(-1).version, done: 100, of: 300 });
    assert.deepEqual(seen, [['stale', true], ['progress', 100]]);
    answer(sent.at(-1));
    runs.progressed({ version: sent.at(-1).version, done: 300, of: 300 });
    assert.deepEqual(seen.at(-1)[0], 'show');
    // All lines read before the output could be called stale: it comes next, unmarked.
    seen.length = 0;
    edit();
    runs.progressed({ version: sent.at(-1).version, done: 300, of: 300 });
    assert.deepEqual(seen, []);
    answer(sent.at(-1));
    // Marked stale already: that all lines are read is told.
    seen.length = 0;
    edit(true);
    runs.progressed({ version: sent.at(-1).version, done: 300, of: 300 });
    assert.deepEqual(seen, [['stale', true], ['progress', 300]]);
    answer(sent.at(-1));
  });

  test('the files not shown: translated in the background, and allTranslated() waits for each', async () => {
    project.add({ name: 'B.INP', text: 'NOP' });
    project.add({ name: 'C.INP', text: 'HALT' });
    const before = sent.length;
    runs.translateOthers();
    const background = sent.slice(before);
    assert.deepEqual(background.map(({ name, text }) => [name, text]), [['B.INP', 'NOP'], ['C.INP', 'HALT']]);
    assert.ok(background.every((request) => request.background !== undefined && request.version === undefined));
    const all = runs.allTranslated();
    assert.equal(await settled(all), false, 'allTranslated() settled with two files out');
    runs.answeredInBackground({ background: background[0].background, lineCount: 1, errorCount: 0, warningCount: 0, output: new Uint8Array(1), outputName: 'B.OUT' });
    assert.equal(await settled(all), false, 'allTranslated() settled with a file still out');
    runs.answeredInBackground({ background: background[1].background, lineCount: 1, errorCount: 1, warningCount: 0, output: new Uint8Array(1), outputName: 'C.OUT' });
    assert.equal(await settled(all), true);
    assert.deepEqual(project.summary().map(({ name, errors }) => [name, errors]), [['A.INP', 0], ['B.INP', 0], ['C.INP', 1]]);
  });

  test('the file shown gives way: translated in the background only when what is shown is not its source as it stands', () => {
    const before = sent.length;
    runs.leaveShown();
    assert.equal(sent.length, before, 'a file shown as it stands was translated again');
    runs.changed();
    runs.typed();
    runs.leaveShown();
    assert.equal(runs.typingWaits(), false);
    assert.equal(sent.length, before + 1);
    assert.equal(sent.at(-1).name, 'A.INP');
    assert.notEqual(sent.at(-1).background, undefined);
    mock.timers.tick(1000);
    assert.equal(sent.length, before + 1, 'the pause of the typing still asked');
  });
});
