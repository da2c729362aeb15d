// Settings that stay: the colours (system, light or dark), the size of the
// code's text, the TAB width, long lines wrapped or not, and the height (or the folding) of the
// console and the faults. They are kept in localStorage under a key of
// their own, apart from the kept source, so that starting afresh leaves
// them; a value that is not one of the page's own is taken as unset.
// Pages open in other tabs share them: a page writes only the setting it
// changed, over what is stored then, and takes up what another page set.
import { EditorState, Compartment } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { $ } from './dom.js';

const KEY = 'varnoske-settings';

// Each setting: its default, and its values: the choices its control
// offers (each shown with its unit), or a test of a value.
const KINDS = {
  theme: { value: 'system', choices: ['system', 'light', 'dark'] },
  fontSize: { value: 13, choices: [11, 12, 13, 14, 16, 18, 20], unit: ' px' },
  tabWidth: { value: 8, choices: [2, 4, 8] },
  wrap: { value: false, valid: (v) => typeof v === 'boolean' },
  reportsHeight: { value: null, valid: (v) => Number.isFinite(v) && v >= 0 && v <= 10000 },
  reportsFolded: { value: false, valid: (v) => typeof v === 'boolean' },
};
// Whether a value is one of a setting's own.
const isValid = (kind, v) => (kind.choices ? kind.choices.includes(v) : kind.valid(v));

// The TAB width of every pane (the source, the output, the console).
const tabWidth = new Compartment();
const tabSize = () => EditorState.tabSize.of(setting('tabWidth'));
export const tabWidthExtension = () => tabWidth.of(tabSize());

// Long lines wrapped in both panes, or scrolled sideways.
const wrapping = new Compartment();
const wrapped = () => (setting('wrap') ? EditorView.lineWrapping : []);
export const wrapExtension = () => wrapping.of(wrapped());

// What brings a pane's state to the settings as they are now: its TAB width,
// and its wrapping where it wraps at all (the console never does).
export function settingEffects(state) {
  const effects = [tabWidth.reconfigure(tabSize())];
  if (wrapping.get(state) !== undefined) effects.push(wrapping.reconfigure(wrapped()));
  return effects;
}

let settings = null;

function read() {
  let kept = {};
  try {
    kept = JSON.parse(localStorage.getItem(KEY) || '{}') || {};
  } catch { /* no localStorage, or not ours: the defaults */ }
  const all = {};
  for (const [name, kind] of Object.entries(KINDS)) all[name] = isValid(kind, kept[name]) ? kept[name] : kind.value;
  return all;
}

export function setting(name) {
  if (settings === null) settings = read();
  return settings[name];
}

// Sets a setting and keeps it; a browser that keeps nothing still shows it.
// The others are written as stored now, so that a choice made in another
// tab since this page read them is not undone.
export function keep(name, value) {
  if (!isValid(KINDS[name], value)) return;
  setting(name);
  settings[name] = value;
  const stored = read();
  stored[name] = value;
  try {
    localStorage.setItem(KEY, JSON.stringify(stored));
  } catch { /* not kept: it holds for this page only */ }
}

// The colours and the text size on the page itself, before any pane is drawn.
export function applyLook() {
  const root = document.documentElement;
  const theme = setting('theme');
  if (theme === 'system') delete root.dataset.theme;
  else root.dataset.theme = theme;
  const size = setting('fontSize');
  root.style.setProperty('--code-size', size + 'px');
  root.style.setProperty('--code-line', Math.round(size * 1.4) + 'px');
}

// The lists of the Settings box, a setting's choices each.
function fillChoices(controls) {
  for (const [name, control] of Object.entries(controls)) {
    const { choices, unit = '' } = KINDS[name];
    if (choices) control.append(...choices.map((choice) => new Option(choice + unit, String(choice))));
  }
}

// The controls of the Settings box; views: the editors whose TAB width,
// wrapping and text size follow them.
export function wireSettings(views) {
  const controls = { theme: $('theme'), fontSize: $('font-size'), tabWidth: $('tab-width'), wrap: $('wrap') };
  fillChoices(controls);
  // The page as the settings are now: the controls, the colours and the panes.
  function show() {
    for (const [name, control] of Object.entries(controls)) {
      if (name === 'wrap') control.checked = setting('wrap');
      else control.value = String(setting(name));
    }
    applyLook();
    for (const view of views) {
      view.dispatch({ effects: settingEffects(view.state) });
      view.requestMeasure();
    }
  }
  for (const [name, control] of Object.entries(controls)) {
    control.addEventListener('change', () => {
      if (name === 'wrap') keep(name, control.checked);
      else keep(name, KINDS[name].choices.find((choice) => String(choice) === control.value));
      show();
    });
  }
  show();
  // A setting changed in another tab (or all cleared there) is taken up here.
  window.addEventListener('storage', (event) => {
    if (event.key !== KEY && event.key !== null) return;
    settings = read();
    show();
  });
  // Esc closes the box, the focus back on its summary.
  const box = $('settings');
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && box.open) {
      box.open = false;
      box.querySelector('summary').focus();
    }
  });
}
