#include "engine/statement_head.h"

namespace varnoske {

// Until statements are translated, every line is written as read.
void TranslateStatement() {}

}  // namespace varnoske
