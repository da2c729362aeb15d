// The statement head: labels, EQU and SET, and the hand-over to the mnemonic table.
#pragma once

namespace varnoske {

// Translates the statement of SourceLine from Cursor (on its first non-blank
// character) and checks that nothing is left over behind it.
void TranslateStatement();

}  // namespace varnoske
