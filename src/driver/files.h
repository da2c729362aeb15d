// The run's two files and the settings taken from the command line.
#pragma once

#include "platform/text_file.h"

namespace varnoske {

extern TextInput InFile;    // the TLCS-42 source, open for reading during the translation
extern TextOutput OutFile;  // the CALM output, created before the translation
extern bool EchoLines;      // /D: every source line is echoed, no progress stars
extern bool AbortRun;       // a file-name prompt was answered with an empty line

}  // namespace varnoske
