// The console and the faults under the panes: the bar above them sets
// their height (dragged, or with the arrow keys, Page Up and Page Down on
// it; Home and End take it to its ends, the console and the faults at
// their least and their most) or folds them away to their headings, which
// keep the counts in view. Both stay (settings.js).
import { setting, keep } from './settings.js';
import { $ } from './dom.js';

const STEP = 24;        // px an arrow key moves the bar
const LEAST = 48;       // px the console and the faults keep at least
const PANES_LEAST = 160; // px the panes above keep at least

export function wireReports(onResize) {
  const main = $('panes');
  const bar = $('reports-size');
  const fold = $('reports-fold');

  const room = () => main.getBoundingClientRect().height;
  function setHeight(px, kept) {
    const height = Math.round(Math.max(LEAST, Math.min(px, room() - PANES_LEAST)));
    main.style.setProperty('--reports-height', height + 'px');
    bar.setAttribute('aria-valuenow', String(Math.round(100 * height / Math.max(1, room()))));
    if (kept) keep('reportsHeight', height);
    onResize();
  }
  function setFolded(folded) {
    main.classList.toggle('folded', folded);
    fold.setAttribute('aria-expanded', String(!folded));
    fold.textContent = folded ? 'Show console and faults' : 'Hide console and faults';
    keep('reportsFolded', folded);
    onResize();
  }

  if (setting('reportsHeight') !== null) setHeight(setting('reportsHeight'), false);
  else bar.setAttribute('aria-valuenow', String(Math.round(100 * $('console-pane').getBoundingClientRect().height / Math.max(1, room()))));
  setFolded(setting('reportsFolded'));
  fold.addEventListener('click', () => setFolded(!main.classList.contains('folded')));

  const current = () => $('console-pane').getBoundingClientRect().height;
  bar.addEventListener('keydown', (event) => {
    const by = { ArrowUp: STEP, ArrowDown: -STEP, PageUp: 4 * STEP, PageDown: -4 * STEP, Home: -Infinity, End: Infinity }[event.key];
    if (by === undefined) return;
    event.preventDefault();
    setHeight(current() + by, true);
  });
  bar.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    bar.setPointerCapture(event.pointerId);
    const move = (e) => setHeight(main.getBoundingClientRect().bottom - e.clientY, true);
    const stop = () => {
      bar.removeEventListener('pointermove', move);
      bar.removeEventListener('pointerup', stop);
      bar.removeEventListener('pointercancel', stop);
    };
    bar.addEventListener('pointermove', move);
    bar.addEventListener('pointerup', stop);
    bar.addEventListener('pointercancel', stop);
  });
}
