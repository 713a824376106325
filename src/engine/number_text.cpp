// Floating-point text with the C++ library's charconv, or strtod and printf where it lacks it.
#include "engine/number_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace eng {

std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value) {
  // from_chars takes no leading space or '+', and reads "0x10" as 0 followed by "x10".
  std::string text(first, last);
  if (text.empty() || text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '+')
    return {first, std::errc::invalid_argument};
  text = text.substr(0, text.find_first_of("xX"));
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
  value = d;
  return {ptr, std::errc()};
}

std::string PortableShortestText(double value) {
  char buf[64];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

#if defined(__cpp_lib_to_chars)

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

std::string ShortestText(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

#else

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return PortableFloatFromChars(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  double d = 0;
  auto res = PortableFloatFromChars(first, last, d);
  if (res.ec == std::errc()) value = static_cast<float>(d);
  return res;
}

std::string ShortestText(double value) {
  return PortableShortestText(value);
}

#endif

}  // namespace eng
