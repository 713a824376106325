// Floating-point numbers from and to text, whatever the locale: std::from_chars and
// std::to_chars where the C++ library has them for floating point; strtod and printf's
// shortest round trip where it does not (the web build's library).
#pragma once

#include <charconv>
#include <string>

namespace eng {

// As std::from_chars: no leading spaces or '+', the whole number or an error.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
// The shortest text that reads back as the same double.
std::string ShortestText(double value);

// The strtod and printf versions, used where the library lacks floating-point charconv; always
// built, so the desktop's tests hold them against the library's.
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value);
std::string PortableShortestText(double value);

}  // namespace eng
