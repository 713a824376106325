// What the web build reads from the browser, as pure functions of the texts the browser gives
// (so they are tested without one): the language the page asks for, and a short description of
// the browser for the contact mail.
#pragma once

#include <string>
#include <string_view>

#include "platform/localization.h"

namespace qm {

// The page's "lang" query parameter when it names en, fr or es; else navigator.language's
// language; else English. query is location.search ("?lang=fr&x=1", "" when none).
Language BrowserLanguage(std::string_view query, std::string_view navigatorLanguage);

// The value of one query parameter (percent-decoded, '+' as a space); "" when absent.
std::string QueryParameter(std::string_view query, std::string_view name);

// "Chrome 120 on Android", "Firefox 121 on Linux", "Safari 17 on iPhone"; "Web browser" when the
// user agent names nothing known.
std::string DescribeBrowser(std::string_view userAgent);
// "Android", "iPhone", "Windows", "macOS", "Linux", "ChromeOS"; "" when unknown.
std::string BrowserSystem(std::string_view userAgent);

}  // namespace qm
