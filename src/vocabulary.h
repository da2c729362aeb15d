// The vocabularies handed out a row at a time to a reader outside the
// translation: the browser page colours the names the tables hold, so that
// no list of them is written twice.
#pragma once

#include <string_view>

namespace varnoske {

// One row: the TLCS-42 name and its CALM form (empty: the name stays as it is).
using VocabularyRow = void (*)(std::string_view name, std::string_view calm);

}  // namespace varnoske
