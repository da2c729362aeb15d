// File names as a DOS-class file system treats them: letter case does not
// matter and a backslash separates directories like a slash.
#pragma once

#include <string>
#include <string_view>

namespace varnoske {

// The path on this file system for a name the program formed. Backslashes
// become slashes; each component is taken as written when it exists, else an
// entry of its directory that matches it ignoring letter case (the first in
// byte order when several do), else as written.
std::string ResolveDosName(std::string_view name);

}  // namespace varnoske
