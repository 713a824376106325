// Opening an address with the device: web pages in the system browser, mailto: in the mail
// program.
#pragma once

#include <string>

namespace qm {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False (logged) when the address is refused or nothing could open it.
  virtual bool Open(const std::string& url) = 0;
};

// The addresses a device may open: http, https and mailto, no control characters, no leading
// '-' (it would read as an option to the opener).
bool IsOpenableUrl(const std::string& url);

}  // namespace qm
