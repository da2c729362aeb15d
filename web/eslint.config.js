// How npm run lint checks the page's own code (src/ and build_page.js):
// ESLint's recommended rules, and the habits the code already keeps.
'use strict';
const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  // The browser tests (test/) have a lock file and habits of their own.
  { ignores: ['test/**'] },
  js.configs.recommended,
  {
    files: ['src/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.browser },
    // A function longer than a screen does more than one thing: name its parts.
    rules: { 'max-lines-per-function': ['error', { max: 60, skipBlankLines: true, skipComments: true }] },
  },
  {
    files: ['build_page.js', 'eslint.config.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'commonjs', globals: globals.node },
  },
  {
    rules: {
      // The page reads bytes: its patterns match control bytes on purpose
      // (Ctrl-Z ends a source; bytes without a glyph are marked).
      'no-control-regex': 'off',
      eqeqeq: 'error',
      'no-var': 'error',
      'prefer-const': 'error',
      curly: ['error', 'multi-line'],
      'object-shorthand': 'error',
      'prefer-arrow-callback': 'error',
      'no-use-before-define': ['error', { functions: false }],
      'no-implicit-coercion': 'error',
      'dot-notation': 'error',
      'no-else-return': 'error',
    },
  },
];
