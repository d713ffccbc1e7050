#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvane::runner {

// Strict UTF-16 to UTF-8: a null pointer, an empty text or any unpaired surrogate gives "".
std::string WideToUtf8(const char16_t* text);

// The arguments of a split command line without the first (the program name), each converted
// with WideToUtf8, so an invalid argument keeps its place as "".
std::vector<std::string> argumentsAfterProgramName(std::span<const char16_t* const> split);

}  // namespace orvane::runner
