// The web build's readings of the browser: the page's language, query parameters and the
// browser's description for the contact mail.
#include "platform/browser_facts.h"

#include <gtest/gtest.h>

namespace {

// The address and the browser's language are passed in as plain strings, so the choice can be
// tested without a browser. The table covers the order of precedence, the ignored region and
// letter case, and the fallbacks.
TEST(BrowserFacts, LanguageComesFromTheQueryThenTheBrowser) {
  struct Case {
    const char* query;
    const char* navigator;
    qm::Language want;
  };
  const Case cases[] = {
      {"", "fr-FR", qm::Language::fr},
      {"", "es", qm::Language::es},
      {"", "en-GB", qm::Language::en},
      {"", "de-DE", qm::Language::en},  // none of the three: English
      {"", "", qm::Language::en},
      {"?lang=es", "fr-FR", qm::Language::es},  // the page's address overrides the browser
      {"?x=1&lang=FR", "en-US", qm::Language::fr},
      {"?lang=de", "fr-FR", qm::Language::fr},  // an unknown override falls back to the browser
      {"?lang=", "es-MX", qm::Language::es},
      {"?language=fr", "en", qm::Language::en},  // another parameter's name does not count
      {"?lang=fr%2DCA", "en", qm::Language::fr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " / " + c.navigator);
    // Worked through for "?lang=fr%2DCA": the value decodes to "fr-CA", the part before the hyphen
    // decides, and French wins over the browser's "en".
    EXPECT_EQ(qm::BrowserLanguage(c.query, c.navigator), c.want);
  }
}

TEST(BrowserFacts, QueryParametersAreDecoded) {
  EXPECT_EQ(qm::QueryParameter("?script=tests%2Fscripts%2Fa.txt&lang=fr", "script"), "tests/scripts/a.txt");
  // A plus sign stands for a space, as in form encoding.
  EXPECT_EQ(qm::QueryParameter("?a=1+2&b", "a"), "1 2");
  // A parameter without "=" reads as empty, just like one that is absent, so callers cannot tell
  // the two apart.
  EXPECT_EQ(qm::QueryParameter("?a=1&b", "b"), "");
  EXPECT_EQ(qm::QueryParameter("?a=%zz%4", "a"), "%zz%4");  // broken escapes stay as they are
  EXPECT_EQ(qm::QueryParameter("", "a"), "");
  // The whole name has to match: "aa" is not an answer to "a".
  EXPECT_EQ(qm::QueryParameter("?aa=1", "a"), "");
}

// Browsers name their relatives too, so the order of the tests matters. The Edge text also
// contains Chrome and Safari, the Android one contains Linux, and the iPhone one contains "Mac OS
// X". Only the major version is kept, and Safari's comes from "Version/17.1", not from
// "Safari/604.1". Text that matches nothing, or is empty, gives "Web browser".
TEST(BrowserFacts, BrowserIsDescribedByItsMostSpecificName) {
  struct Case {
    const char* ua;
    const char* want;
  };
  const Case cases[] = {
      {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.6099.43 "
       "Mobile Safari/537.36",
       "Chrome 120 on Android"},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/156.0.0.0 "
       "Safari/537.36",
       "Chrome 156 on Linux"},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
       "Safari/537.36 Edg/120.0.2210.61",
       "Edge 120 on Windows"},
      {"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", "Firefox 121 on Linux"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/17.1 Mobile/15E148 Safari/604.1",
       "Safari 17 on iPhone"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/17.1 "
       "Safari/605.1.15",
       "Safari 17 on macOS"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "CriOS/120.0.6099.119 Mobile/15E148 Safari/604.1",
       "Chrome 120 on iPhone"},
      {"Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
       "Safari/537.36",
       "Chrome 120 on ChromeOS"},
      {"SomethingElse/1.0", "Web browser"},
      {"", "Web browser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ua);
    EXPECT_EQ(qm::DescribeBrowser(c.ua), c.want);
  }
}

}  // namespace
