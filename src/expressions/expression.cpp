#include "expressions/expression.h"

namespace varnoske {

void TranslateExpression(LineText&) {}

}  // namespace varnoske
