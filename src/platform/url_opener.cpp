// Which addresses a device may open, and file: addresses of local documents.
#include "platform/url_opener.h"

#include <cctype>
#include <filesystem>

namespace qm {

namespace {

// The "file:///" prefix in any case.
bool IsFileUrl(const std::string& url) {
  static const char kPrefix[] = "file:///";
  if (url.size() < sizeof kPrefix - 1) return false;
  for (size_t i = 0; i + 1 < sizeof kPrefix; ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kPrefix[i]) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string LocalPathOf(const std::string& url) {
  if (!IsFileUrl(url)) return "";
  std::string path;
  for (size_t i = 7; i < url.size(); ++i) {
    char c = url[i];
    if (c == '%') {
      int hi = i + 2 < url.size() ? HexValue(url[i + 1]) : -1;
      int lo = hi >= 0 ? HexValue(url[i + 2]) : -1;
      if (lo < 0) return "";
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '?' || c == '#') {
      return "";  // a document address carries no query or fragment
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "";
    path += c;
  }
  // Every step a plain name: no ".", "..", or empty steps that could lead elsewhere.
  size_t start = 1;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (step.empty() || step == "." || step == "..") return "";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return path;
}

std::string FileUrl(const std::string& absolutePath) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolutePath) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool IsOpenableUrl(const std::string& url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  if (IsFileUrl(url)) return !LocalPathOf(url).empty();
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.rfind("mailto:", 0) == 0) return url.size() > 7;
  if (lower.rfind("https://", 0) == 0) return url.size() > 8;
  if (lower.rfind("http://", 0) == 0) return url.size() > 7;
  return false;
}

bool IsRegularFileInside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec || !std::filesystem::is_regular_file(real, ec)) return false;
  std::filesystem::path base = std::filesystem::canonical(folder, ec);
  if (ec) return false;
  auto rel = real.lexically_relative(base);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace qm
