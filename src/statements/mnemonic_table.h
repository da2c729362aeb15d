// The instruction and directive vocabulary.
#pragma once

namespace varnoske {

// Translates the statement whose name ReadIdent has just read into Ident:
// the name gets its CALM replacement and the operand field its CALM form.
// A name not in the table leaves the line as it is.
void TranslateInstruction();

}  // namespace varnoske
