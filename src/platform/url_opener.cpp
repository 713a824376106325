// The addresses a device may open, on every platform.
#include "platform/url_opener.h"

#include <cctype>

namespace qm {

bool IsOpenableUrl(const std::string& url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.rfind("mailto:", 0) == 0) return url.size() > 7;
  if (lower.rfind("https://", 0) == 0) return url.size() > 8;
  if (lower.rfind("http://", 0) == 0) return url.size() > 7;
  return false;
}

}  // namespace qm
