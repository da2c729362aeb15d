// The two panes as one workbench: which output lines each source line gave,
// as the translator told it while writing them (nothing of the translation is
// worked out again here). Each source line and its output lines share a tint;
// pointing at a line, or putting the caret on it, lights it and its partner
// lines and brings them into view; the gutters mark the faulty lines; F8 and
// Shift+F8 go from fault to fault. page.js runs the translator and calls show.
'use strict';

window.varnoskeLines = function (panes) {
  const { source, sourceCode, sourceGutter, sourceMarks, output, outputScroller, outputMarks, linesPerBlock } = panes;
  const TINTS = 4;        // tints in turn: --tint-0 .. --tint-3 in page.css
  const TOP = 4;          // the panes' padding above their first line (page.css)
  const lineHeight = parseFloat(getComputedStyle(output).lineHeight) || 18;

  let map = new Int32Array(0);        // two numbers a source line: first output line, output lines
  let sourceOf = new Int32Array(2);   // the source line of each output line (from 1); 0: the header
  let outputCount = 0;                // output lines
  let faultLines = [];                // the source lines with a fault, in order
  const blockTints = new WeakMap();   // output block: the source lines of its lines when it was tinted

  let hovered = null;   // { pane: 'source' or 'output', line } under the pointer; null: none
  let caretLine = 0;    // the line of the source's caret while the source has the focus
  let outputLine = 0;   // the output's current line, moved by keyboard
  let litOutput = [0, 0];

  const sourceLineCount = () => map.length >> 1;

  // The output lines of a source line: [first, count]; [0, 0] for a line the
  // translator has not read (the one after the last line end).
  function outputLinesOf(line) {
    if (line < 1 || line > sourceLineCount()) return [0, 0];
    return [map[2 * line - 2], map[2 * line - 1]];
  }

  // After a translation: the new map, the output's line count, the faults
  // (line, column, code each) and the warnings ({ line, text }).
  function show(newMap, newOutputCount, faults, warnings, describeFault) {
    map = newMap;
    outputCount = newOutputCount;
    sourceOf = new Int32Array(outputCount + 2);
    for (let i = 0, n = sourceLineCount(); i < n; ++i) sourceOf.fill(i + 1, map[2 * i], map[2 * i] + map[2 * i + 1]);
    source.style.setProperty('--tinted-height', sourceLineCount() * lineHeight + 'px');
    tintOutput();
    faultLines = [];
    for (let i = 0; i < faults.length; i += 3) faultLines.push(faults[i]);
    markGutters(faults, warnings, describeFault);
    relight(false);
  }

  // Each output block (linesPerBlock lines, see page.js's showText) carries
  // the tints of its lines as one gradient of hard stops. A block whose lines
  // belong to the same source lines as before keeps its gradient; a block the
  // browser does not lay out now (out of view, see .long in page.css) gets
  // its new one when it comes near the view.
  const laidOut = new WeakSet(); // blocks of a long output that the browser renders now
  function tintOutput() {
    const blocks = output.children;
    const long = output.classList.contains('long');
    for (let b = 0; b < blocks.length; ++b) {
      if (!long || laidOut.has(blocks[b])) tintBlock(blocks[b], b);
    }
  }

  function tintBlock(block, b) {
    const first = b * linesPerBlock + 1;
    const last = Math.min(outputCount, first + linesPerBlock - 1);
    const owners = sourceOf.subarray(first, last + 1);
    const before = blockTints.get(block);
    if (before !== undefined && sameOwners(before, owners)) return;
    block.style.setProperty('--tints', blockGradient(first, last));
    blockTints.set(block, owners.slice());
  }

  output.addEventListener('contentvisibilityautostatechange', (event) => {
    const block = event.target;
    if (block.parentNode !== output) return;
    if (event.skipped) {
      laidOut.delete(block);
      return;
    }
    laidOut.add(block);
    tintBlock(block, Array.prototype.indexOf.call(output.children, block));
  });

  function sameOwners(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function blockGradient(first, last) {
    const stops = [];
    for (let line = first; line <= last;) {
      const from = sourceOf[line];
      let end = line + 1;
      while (end <= last && sourceOf[end] === from) ++end;
      const tint = from > 0 ? 'var(--tint-' + (from - 1) % TINTS + ')' : 'transparent';
      stops.push(tint + ' ' + (line - first) * lineHeight + 'px ' + (end - first) * lineHeight + 'px');
      line = end;
    }
    return 'linear-gradient(' + stops.join(',') + ')';
  }

  // The faulty lines' numbers in both gutters, the meaning as their title;
  // the lines cut for their length too, as warnings.
  let markedKey = '';
  function markGutters(faults, warnings, describeFault) {
    const where = (line) => line + ':' + outputLinesOf(line).join(':');
    const key = [];
    for (let i = 0; i < faults.length; i += 3) key.push(where(faults[i]) + ':' + faults[i + 2]);
    for (const warning of warnings) key.push(where(warning.line) + ':' + warning.text);
    if (key.join(' ') === markedKey) return;
    markedKey = key.join(' ');
    const sourceSide = document.createDocumentFragment();
    const outputSide = document.createDocumentFragment();
    const mark = (side, kind, first, count, title) => {
      const element = document.createElement('span');
      element.className = 'mark ' + kind;
      element.style.top = TOP + (first - 1) * lineHeight + 'px';
      element.style.height = count * lineHeight + 'px';
      element.title = title;
      side.append(element);
    };
    const both = (kind, line, title) => {
      mark(sourceSide, kind, line, 1, title);
      const [first, count] = outputLinesOf(line);
      if (count > 0) mark(outputSide, kind, first, count, title);
    };
    for (let i = 0; i < faults.length; i += 3) both('fault', faults[i], describeFault(faults[i], faults[i + 2]));
    for (const warning of warnings) both('warning', warning.line, 'Line ' + warning.line + ': warning: ' + warning.text);
    sourceMarks.replaceChildren(sourceSide);
    outputMarks.replaceChildren(outputSide);
  }

  // Lighting: the source lines and output lines lit now, shown as a layer
  // under the text and named in data-highlight.
  let litSource = 0;
  function lightSource(line) {
    if (line === litSource) return;
    litSource = line;
    source.style.setProperty('--lit-y', (line - 1) * lineHeight + 'px');
    source.style.setProperty('--lit-h', line > 0 ? lineHeight + 'px' : '0px');
    source.dataset.highlight = line > 0 ? line + '-' + line : '';
  }

  function lightOutput(first, last) {
    const blocks = output.children;
    const blocksOf = ([from, to]) => from > 0 ? [Math.floor((from - 1) / linesPerBlock), Math.floor((to - 1) / linesPerBlock)] : [0, -1];
    const [oldFrom, oldTo] = blocksOf(litOutput);
    for (let b = oldFrom; b <= oldTo && b < blocks.length; ++b) blocks[b].style.setProperty('--lit-h', '0px');
    litOutput = first > 0 ? [first, last] : [0, 0];
    const [from, to] = blocksOf(litOutput);
    for (let b = from; b <= to && b < blocks.length; ++b) {
      const blockFirst = b * linesPerBlock + 1;
      const top = Math.max(first, blockFirst) - blockFirst;
      const bottom = Math.min(last, blockFirst + linesPerBlock - 1) - blockFirst + 1;
      blocks[b].style.setProperty('--lit-y', top * lineHeight + 'px');
      blocks[b].style.setProperty('--lit-h', (bottom - top) * lineHeight + 'px');
    }
    const named = first > 0 ? first + '-' + last : '';
    if (output.dataset.highlight !== named) output.dataset.highlight = named;
  }

  // A source line and all its output lines; scroll: bring the output lines
  // into view.
  function pointAtSource(line, scroll) {
    const [first, count] = outputLinesOf(line);
    lightSource(line);
    lightOutput(count > 0 ? first : 0, first + count - 1);
    if (scroll && count > 0) showOutputLines(first, first + count - 1);
  }

  // An output line and its source line; scroll: bring the source line into view.
  function pointAtOutput(line, scroll) {
    const from = sourceOf[line] || 0;
    lightSource(from);
    lightOutput(line, line);
    if (scroll && from > 0) showSourceLine(from);
  }

  // What is lit when nothing new was pointed at: the line under the pointer,
  // else the caret's line in the pane with the focus, else nothing.
  function relight(scroll) {
    if (hovered && hovered.pane === 'source') pointAtSource(hovered.line, scroll);
    else if (hovered) pointAtOutput(hovered.line, scroll);
    else if (document.activeElement === source && caretLine > 0) pointAtSource(caretLine, scroll);
    else if (document.activeElement === output && outputLine > 0) pointAtOutput(outputLine, scroll);
    else {
      lightSource(0);
      lightOutput(0, 0);
    }
  }

  // Scrolling a pane so that lines stand in it, a third down when it must move.
  function scrollTo(pane, top, bottom) {
    if (top >= pane.scrollTop && bottom <= pane.scrollTop + pane.clientHeight) return false;
    pane.scrollTop = Math.max(0, top - pane.clientHeight / 3);
    return true;
  }

  function showOutputLines(first, last) {
    scrollTo(outputScroller, TOP + (first - 1) * lineHeight, TOP + last * lineHeight);
  }

  function showSourceLine(line) {
    if (scrollTo(source, TOP + (line - 1) * lineHeight, TOP + line * lineHeight)) syncGutter();
  }

  function syncGutter() {
    sourceGutter.scrollTop = source.scrollTop;
  }

  // The line under the pointer: of the source from the text area's top and
  // scroll, of the output from the output's own top.
  function sourceLineAt(event) {
    const line = Math.floor((event.clientY - source.getBoundingClientRect().top - source.clientTop - TOP +
      source.scrollTop) / lineHeight) + 1;
    return line >= 1 && line <= lineCountShown() ? line : 0;
  }

  function outputLineAt(event) {
    const line = Math.floor((event.clientY - output.getBoundingClientRect().top - TOP) / lineHeight) + 1;
    return line >= 1 && line <= outputCount ? line : 0;
  }

  let shownLines = 1; // the source lines the text area shows, told by page.js
  const lineCountShown = () => shownLines;

  function hover(pane, line) {
    const now = line > 0 ? { pane, line } : null;
    if ((now && hovered && now.pane === hovered.pane && now.line === hovered.line) || (!now && !hovered)) return;
    hovered = now;
    relight(now !== null);
  }

  // The caret's line: the line of the end of the selection that moves.
  function caretLineOf() {
    const at = source.selectionDirection === 'backward' ? source.selectionStart : source.selectionEnd;
    const text = source.value;
    let line = 1;
    for (let i = text.indexOf('\n'); i !== -1 && i < at; i = text.indexOf('\n', i + 1)) ++line;
    return line;
  }

  function followCaret() {
    const line = document.activeElement === source ? caretLineOf() : 0;
    if (line === caretLine) return;
    caretLine = line;
    if (!hovered) relight(line > 0);
  }

  // Selects a whole line of the source (1 for the first) and scrolls it into view.
  function selectSourceLine(line) {
    const text = source.value;
    let start = 0;
    for (let n = 1; n < line; ++n) {
      const end = text.indexOf('\n', start);
      if (end === -1) break;
      start = end + 1;
    }
    let end = text.indexOf('\n', start);
    if (end === -1) end = text.length;
    source.focus();
    source.setSelectionRange(start, end);
    source.scrollTop = Math.max(0, (line - 1) * lineHeight - source.clientHeight / 3);
    syncGutter();
    followCaret();
  }

  // The caret at the start of a source line, in view.
  function putCaretOn(line) {
    const text = source.value;
    let start = 0;
    for (let n = 1; n < line && start !== -1; ++n) start = text.indexOf('\n', start) + 1 || -1;
    if (start === -1) start = text.length;
    source.focus();
    source.setSelectionRange(start, start);
    showSourceLine(line);
    followCaret();
  }

  // F8 and Shift+F8: the next or the previous faulty line after the current
  // one, round at the ends; in the output its first output line.
  function goToFault(backwards) {
    if (faultLines.length === 0) return;
    const inOutput = document.activeElement === output;
    const from = inOutput ? sourceOf[outputLine] || 0 : (document.activeElement === source ? caretLineOf() : 0);
    let target;
    if (backwards) {
      target = faultLines[faultLines.length - 1];
      for (let i = faultLines.length - 1; i >= 0; --i) if (faultLines[i] < from) { target = faultLines[i]; break; }
    } else {
      target = faultLines[0];
      for (const line of faultLines) if (line > from) { target = line; break; }
    }
    if (inOutput) moveOutputLine(outputLinesOf(target)[0]);
    else putCaretOn(target);
  }

  // The output's current line, for the keyboard: lit with its source line,
  // both in view.
  function moveOutputLine(line) {
    outputLine = Math.max(1, Math.min(outputCount, line));
    showOutputLines(outputLine, outputLine);
    if (!hovered) pointAtOutput(outputLine, true);
  }

  function firstOutputLineInView() {
    return Math.min(outputCount, Math.max(1, Math.ceil((outputScroller.scrollTop - TOP) / lineHeight) + 1));
  }

  function selectOutputOnly() {
    const range = document.createRange();
    range.selectNodeContents(output);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  const pageLines = () => Math.max(1, Math.floor(outputScroller.clientHeight / lineHeight) - 1);
  const outputKeys = {
    ArrowDown: () => outputLine + 1,
    ArrowUp: () => outputLine - 1,
    PageDown: () => outputLine + pageLines(),
    PageUp: () => outputLine - pageLines(),
    Home: () => 1,
    End: () => outputCount,
  };

  function onOutputKey(event) {
    if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'a') {
      event.preventDefault();
      selectOutputOnly();
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'Enter') {
      const from = sourceOf[outputLine] || 0;
      if (from > 0) {
        event.preventDefault();
        selectSourceLine(from);
      }
      return;
    }
    const move = outputKeys[event.key];
    if (move && !event.shiftKey) {
      event.preventDefault();
      moveOutputLine(move());
    }
  }

  sourceCode.addEventListener('mousemove', (event) => hover('source', sourceLineAt(event)));
  sourceCode.addEventListener('mouseleave', () => hover('source', 0));
  outputScroller.addEventListener('mousemove', (event) => hover('output', outputLineAt(event)));
  outputScroller.addEventListener('mouseleave', () => hover('output', 0));
  // A click on an output line (not the end of a drag that selects text)
  // selects its source line.
  outputScroller.addEventListener('click', (event) => {
    if (!window.getSelection().isCollapsed) return;
    const line = outputLineAt(event);
    if (line > 0) outputLine = line;
    if (sourceOf[line] > 0) selectSourceLine(sourceOf[line]);
  });
  for (const type of ['keyup', 'mouseup', 'input', 'focus', 'select']) source.addEventListener(type, followCaret);
  document.addEventListener('selectionchange', followCaret);
  source.addEventListener('blur', followCaret);
  source.addEventListener('scroll', syncGutter);
  output.addEventListener('keydown', onOutputKey);
  output.addEventListener('focus', () => {
    if (outputLine === 0 || outputLine > outputCount) outputLine = firstOutputLineInView();
    if (!hovered) relight(false);
  });
  output.addEventListener('blur', () => { if (!hovered) relight(false); });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F8' || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    goToFault(event.shiftKey);
  });

  return {
    show,
    selectSourceLine,
    syncGutter,
    // The number of lines the text area shows (one more than its line ends).
    setShownLines(count) { shownLines = count; },
    lineMap() {
      const pairs = new Array(sourceLineCount());
      for (let i = 0; i < pairs.length; ++i) pairs[i] = [map[2 * i], map[2 * i + 1]];
      return pairs;
    },
  };
};
