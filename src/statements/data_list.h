// DATA lists: byte values and text strings.
#pragma once

namespace varnoske {

// Translates the items of a DATA statement from Cursor on. Each text string
// becomes a .ASCII line of its own, written at once; the expression items in
// front of a string go out on the line before it, those after a string on a
// continuation line. Clears CopyLine when the statement ends with a string.
// Changes besides: SourceLine (the items translated in place; the lines
// written go from it) and Cursor, left at the end of the list; OutFile (the
// lines written); the scanner's CurrentChar and OperandText; StopAtBlank,
// cleared while the items are read and set again at the end; TextCut.
void TranslateDataList();

}  // namespace varnoske
