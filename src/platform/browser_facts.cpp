// The language and the browser's description from the texts a browser gives.
#include "platform/browser_facts.h"

#include <cctype>

namespace qm {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The major version after "name/" in the user agent ("" when absent).
std::string VersionAfter(std::string_view ua, std::string_view name) {
  size_t at = ua.find(name);
  if (at == std::string_view::npos) return "";
  size_t i = at + name.size();
  std::string v;
  while (i < ua.size() && std::isdigit(static_cast<unsigned char>(ua[i]))) v += ua[i++];
  return v;
}

bool Has(std::string_view ua, std::string_view part) {
  return ua.find(part) != std::string_view::npos;
}

}  // namespace

std::string QueryParameter(std::string_view query, std::string_view name) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    if (PercentDecode(pair.substr(0, eq)) == name)
      return eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return "";
}

Language BrowserLanguage(std::string_view query, std::string_view navigatorLanguage) {
  std::string asked = QueryParameter(query, "lang");
  if (auto l = ParseLanguage(asked)) return *l;
  return ParseLanguage(navigatorLanguage).value_or(Language::en);
}

std::string BrowserSystem(std::string_view ua) {
  if (Has(ua, "Android")) return "Android";
  if (Has(ua, "iPhone")) return "iPhone";
  if (Has(ua, "iPad")) return "iPad";
  if (Has(ua, "CrOS")) return "ChromeOS";
  if (Has(ua, "Windows")) return "Windows";
  if (Has(ua, "Mac OS X") || Has(ua, "Macintosh")) return "macOS";
  if (Has(ua, "Linux")) return "Linux";
  return "";
}

std::string DescribeBrowser(std::string_view ua) {
  // Most browsers also name the ones they descend from: the most specific name goes first.
  struct Known {
    const char* token;
    const char* name;
  };
  static const Known kKnown[] = {{"Edg/", "Edge"},
                                 {"EdgA/", "Edge"},
                                 {"EdgiOS/", "Edge"},
                                 {"OPR/", "Opera"},
                                 {"SamsungBrowser/", "Samsung Internet"},
                                 {"CriOS/", "Chrome"},
                                 {"FxiOS/", "Firefox"},
                                 {"Firefox/", "Firefox"},
                                 {"Chrome/", "Chrome"},
                                 {"Version/", "Safari"}};
  std::string browser;
  for (const Known& k : kKnown) {
    if (!Has(ua, k.token)) continue;
    // "Version/" names Safari only beside "Safari/".
    if (std::string_view(k.name) == "Safari" && !Has(ua, "Safari/")) continue;
    browser = k.name;
    std::string v = VersionAfter(ua, k.token);
    if (!v.empty()) browser += " " + v;
    break;
  }
  std::string system = BrowserSystem(ua);
  if (browser.empty()) browser = "Web browser";
  return system.empty() ? browser : browser + " on " + system;
}

}  // namespace qm
