#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/system.h"

namespace varnoske {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of directory dir that matches component ignoring case, or the
// component itself when none does.
std::string MatchInDirectory(const std::string& dir, std::string_view component) {
  std::string best;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      std::string_view found = entry->d_name;
      if (SameIgnoringCase(found, component) && (best.empty() || found < best)) best = found;
    }
    closedir(d);
  }
  return best.empty() ? std::string(component) : best;
}

}  // namespace

std::string ResolveDosName(std::string_view name) {
  std::string path = SystemPath(name);
  std::string resolved;  // the components taken so far, joined by slashes
  std::size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    resolved.push_back('/');
    pos = 1;
  }
  bool matching = true;  // false once a component was not found: the rest is taken as written
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string_view component = std::string_view(path).substr(pos, slash - pos);
    std::string dir = resolved;
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    if (component.empty() || component == "." || component == ".." || !matching) {
      resolved += component;
    } else if (Exists(resolved + std::string(component))) {
      resolved += component;
    } else {
      std::string match = MatchInDirectory(dir, component);
      matching = match != component;
      resolved += match;
    }
    pos = slash + 1;
  }
  return resolved;
}

}  // namespace varnoske
