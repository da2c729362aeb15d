// The keys of the page, one dialog: opened by the Keys button and by F1,
// closed by Esc or Close; the focus goes back where it was.
import { $ } from './dom.js';

export function wireKeys() {
  const dialog = $('keys-dialog');
  let back = null;
  function open() {
    if (dialog.open) return;
    back = document.activeElement;
    dialog.showModal();
  }
  $('keys').addEventListener('click', open);
  $('keys-close').addEventListener('click', () => dialog.close());
  dialog.addEventListener('close', () => {
    if (back && back.isConnected && typeof back.focus === 'function') back.focus();
    back = null;
  });
  // F1 before the editors hear it, and instead of the browser's help.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F1' || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    event.stopPropagation();
    open();
  }, true);
  return { open };
}
