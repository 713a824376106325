// Floating-point text: the strtod and printf versions (the web build's) agree with the C++
// library's charconv, which the desktop build uses.
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(NumberText, PortableParsingAgreesWithFromChars) {
  // strtod alone would skip the space in " 1", accept the plus in "+1" and read "0x10" as 16,
  // while from_chars rejects the first two and stops after the "0" of the third.
  const char* inputs[] = {"1.5",
                          "-0.25",
                          "1e10",
                          "2.5E-3",
                          "0",
                          "-0",
                          "1e400",
                          "1e-400",
                          " 1",
                          "+1",
                          "abc",
                          "0x10",
                          "",
                          "3.14abc",
                          "7.",
                          ".5",
                          "1e",
                          "-",
                          "inf",
                          "nan",
                          "12345678901234567890",
                          "0.1000000000000000055511151231257827"};
  for (const char* in : inputs) {
    SCOPED_TRACE(std::string("\"") + in + "\"");
    const char* end = in + std::strlen(in);
    double a = -7, b = -7;
    auto want = std::from_chars(in, end, a);
    auto got = eng::PortableFloatFromChars(in, end, b);
    EXPECT_EQ(got.ec, want.ec);
    // For rejected or out-of-range text such as "abc" or "1e400" only the error codes must match;
    // the end pointer and value are not compared.
    if (want.ec == std::errc()) {
      // Trailing text is no error, but both must stop at the same place: "3.14abc" consumes 4
      // characters, "1e" just 1.
      EXPECT_EQ(got.ptr - in, want.ptr - in);
      // NaN never equals itself, so EXPECT_EQ would fail even when both parsers return it.
      if (std::isnan(a))
        EXPECT_TRUE(std::isnan(b));
      else
        EXPECT_EQ(b, a);
    }
  }
}

TEST(NumberText, PortableShortestTextReadsBackAsTheSameNumber) {
  // 5e-324 is the smallest subnormal double, and 0.30000000000000004 needs all 17 significant
  // digits to stay distinct from 0.3.
  const double values[] = {0.0,  0.1, 1.0 / 3, -2.5, 1e21, 5e-324, 123456789.0, 1e-4, 0.30000000000000004,
                           1e308};
  for (double v : values) {
    SCOPED_TRACE(eng::ShortestText(v));
    std::string text = eng::PortableShortestText(v);
    // The comparison is exact, with no tolerance, so a single dropped digit that matters fails
    // here.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    // As short as the library's, give or take the form it picks (0.0001 against 1e-04).
    EXPECT_LE(text.size(), eng::ShortestText(v).size() + 1) << text;
  }
}

}  // namespace
