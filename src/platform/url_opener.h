// Opening an address with the device: web pages in the system browser, mailto: in the mail
// program.
#pragma once

#include <functional>
#include <string>

namespace qm {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False (logged) when the address is refused or nothing could open it.
  virtual bool Open(const std::string& url) = 0;
  // Looks at openers started earlier (called once a frame); one that has given up since (no
  // browser, no mail program) is reported through onFailed.
  virtual void Poll() {}
  std::function<void()> onFailed;
};

// The addresses a device may open: http, https and mailto, and file: addresses of an absolute
// path without "." or ".." steps; no control characters, no leading '-' (it would read as an
// option to the opener).
bool IsOpenableUrl(const std::string& url);
// The path a file: address names (percent-decoded), or "" when it is not one IsOpenableUrl takes.
std::string LocalPathOf(const std::string& url);
// The file: address of an absolute path, percent-encoded.
std::string FileUrl(const std::string& absolutePath);
// Whether path is a regular file inside folder once every link is followed (a link cannot
// lead elsewhere); false for an empty folder.
bool IsRegularFileInside(const std::string& path, const std::string& folder);

}  // namespace qm
