// The page's one helper for what a screen reader should hear: words put in a
// polite live region, visually hidden. #announcement takes what an act that
// shows nothing new to the eye says (F8's fault); #status-said what the
// status line says (status.js).
import { $ } from './dom.js';

// Says words; the same words again are said again (a no-break space told
// apart), as after F8 on the only faulty line.
export function announce(words, region = 'announcement') {
  const element = $(region);
  if (!element) return;
  element.textContent = element.textContent === words ? words + '\u00a0' : words;
}
