// Checks shared by the fuzz targets: an independent count of the lines of a
// DOS text source, and the shapes an output line of the translator may take.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace varnoske::fuzz {

// The lines of a source, without their line ends: a line ends at CR LF, at a
// CR alone or at an LF alone, Ctrl-Z or the physical end ends the input, and
// a last line without a line end counts as well.
std::vector<std::string_view> SplitSourceLines(std::string_view source);

// The output split at its CR LF line ends; false when the text does not end
// with CR LF or holds a CR anywhere else.
bool SplitOutputLines(std::string_view output, std::vector<std::string_view>& lines);

// True when a line longer than an ordinary translated line is one of the
// longer forms: a marker line or a DATA text line, each within its own bound.
bool IsLongLineAllowed(std::string_view line);

// The longest ordinary output line: the line buffer less its sentinel.
constexpr std::size_t kLongestLine = 254;

}  // namespace varnoske::fuzz
