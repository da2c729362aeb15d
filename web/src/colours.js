// The colours of the two panes come from the translator itself, started a
// second time here on the page's own thread: the source is coloured as it is
// drawn, line by line, with the tokens each line's translation reads, asked
// for at once (no wait for the translator's thread, busy with a long run or
// not), and the output with the CALM reader made from what it tells of
// itself. The page carries the emscripten module once, as the first part of
// the translator's thread's script (build_page.js says where it ends).
import { startTranslator, lineTokens } from './translator.js';
import { notations } from './notations.js';
import { $ } from './dom.js';

// The emscripten module's script, which defines createVarnoske.
function moduleScript() {
  const script = $('translator-code');
  return script.textContent.slice(0, Number(script.dataset.moduleEnd));
}

// A promise of the two notations, { tlcs42, calm }: each an extension, its
// colours with it.
export async function startColours() {
  const createModule = new Function(moduleScript() + '\nreturn createVarnoske;')();
  return notations(await startTranslator(createModule), lineTokens);
}
