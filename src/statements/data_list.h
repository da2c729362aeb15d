// DATA lists: byte values and text strings.
#pragma once

namespace varnoske {

// Translates the items of a DATA statement from Cursor on. Each text string
// becomes a .ASCII line of its own, written at once; the expression items in
// front of a string go out on the line before it, those after a string on a
// continuation line. Clears CopyLine when the statement ends with a string.
void TranslateDataList();

}  // namespace varnoske
