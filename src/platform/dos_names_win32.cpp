// On Windows the file system itself finds names ignoring letter case and
// takes either separator: the name is used as the program formed it.
#include "platform/dos_names.h"

namespace varnoske {

std::string ResolveDosName(std::string_view name) { return std::string(name); }

}  // namespace varnoske
