// The page's one place for what a screen reader should hear of an act that
// shows nothing new to the eye (F8's fault): #announcement, a polite live
// region, visually hidden.

// Says words; the same words again are said again (a no-break space told
// apart), as after F8 on the only faulty line.
export function announce(words) {
  const region = document.getElementById('announcement');
  if (!region) return;
  region.textContent = region.textContent === words ? words + '\u00a0' : words;
}
