// Reading a font's character map: the shipped fonts, each subtable format on a hand-made font,
// and damaged files that must be refused without reading past their end.
#include "engine/font_chars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/test_env.h"

namespace eng {
namespace {

// Big-endian writer for hand-made font files.
struct Out {
  std::string b;
  Out& U16(uint32_t v) {
    b += static_cast<char>(v >> 8);
    b += static_cast<char>(v);
    return *this;
  }
  Out& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
};

// A font whose only table is a cmap holding the given subtable under (platform, encoding);
// `at` is where the font starts in its file (table offsets count from the file's start).
std::string FontWith(const std::string& subtable, uint32_t platform = 3, uint32_t encoding = 1,
                     uint32_t at = 0) {
  Out cmap;
  cmap.U16(0).U16(1).U16(platform).U16(encoding).U32(12);
  cmap.b += subtable;
  Out f;
  f.U32(0x00010000).U16(1).U16(16).U16(0).U16(0);
  f.U32(0x636D6170).U32(0).U32(at + 12 + 16).U32(static_cast<uint32_t>(cmap.b.size()));
  return f.b + cmap.b;
}

std::string Format4(const std::vector<std::vector<uint32_t>>& segs,
                    const std::vector<uint32_t>& glyphs = {}) {
  // segs: {start, end, delta, rangeOffset}; the 0xFFFF end segment is added.
  auto all = segs;
  all.push_back({0xFFFF, 0xFFFF, 1, 0});
  uint32_t n = static_cast<uint32_t>(all.size());
  Out o;
  o.U16(4).U16(0).U16(0).U16(2 * n).U16(0).U16(0).U16(0);
  for (auto& s : all) o.U16(s[1]);
  o.U16(0);
  for (auto& s : all) o.U16(s[0]);
  for (auto& s : all) o.U16(s[2]);
  for (auto& s : all) o.U16(s[3]);
  for (uint32_t g : glyphs) o.U16(g);
  return o.b;
}

using Chars = std::set<uint32_t>;

TEST(FontChars, EachSubtableFormat) {
  Out f0;
  f0.U16(0).U16(262).U16(0);
  for (int c = 0; c < 256; ++c) f0.b += static_cast<char>(c == 'A' || c == 'z' ? 7 : 0);
  Out f6;
  f6.U16(6).U16(0).U16(0).U16(0x41).U16(3).U16(5).U16(0).U16(9);
  Out f12;
  f12.U16(12).U16(0).U32(0).U32(0).U32(2);
  f12.U32(0x1F600).U32(0x1F601).U32(10).U32(0x20).U32(0x20).U32(0);  // the second maps to glyph 0
  struct Case {
    const char* name;
    std::string font;
    Chars want;
  } cases[] = {
      {"format 0", FontWith(f0.b), {'A', 'z'}},
      {"format 4 by delta", FontWith(Format4({{0x41, 0x43, 5, 0}})), {0x41, 0x42, 0x43}},
      // Offsets count from the segment's own range-offset slot: the second of three segments is
      // 4 bytes before the glyph array.
      {"format 4 by glyph array",
       FontWith(Format4({{0x41, 0x41, 1, 0}, {0xE9, 0xEB, 7, 4}}, {3, 0, 0xFFFF - 6})),
       {0x41, 0xE9}},
      {"format 4 delta wraps to glyph 0", FontWith(Format4({{0x10, 0x10, 0x10000 - 0x10, 0}})), {}},
      {"format 6", FontWith(f6.b), {0x41, 0x43}},
      {"format 12 beyond the BMP", FontWith(f12.b, 3, 10), {0x1F600, 0x1F601}},
      {"Unicode platform 0", FontWith(Format4({{0x30, 0x31, 1, 0}}), 0, 3), {0x30, 0x31}},
  };
  for (const Case& c : cases) {
    auto got = FontCharacters(c.font);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(FontChars, RefusesWhatIsNoUsableFont) {
  Out collection;
  collection.U32(0x74746366).U32(0x00010000).U32(1).U32(16);
  struct Case {
    const char* name;
    std::string bytes;
    bool font;
  } cases[] = {
      {"empty", "", false},
      {"a PNG", "\x89PNG\r\n\x1a\n0000000000000000", false},
      {"only a Macintosh map", FontWith(Format4({{0x41, 0x41, 1, 0}}), 1, 0), false},
      {"a map of an unknown format", FontWith(std::string("\0\x0e\0\0\0\0", 6)), false},
      {"a collection: its first font", collection.b + FontWith(Format4({{0x41, 0x41, 1, 0}}), 3, 1, 16),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(FontCharacters(c.bytes).has_value(), c.font) << c.name;
}

// Every cut of a real font either reads or is refused; none reads past the end (ASan's job).
TEST(FontChars, CutFilesAreRefusedOrReadInBounds) {
  std::string full = qmtest::ReadFile(qmtest::AssetsDir() / "Fonts/QuillmarFallback.ttf");
  auto whole = FontCharacters(full);
  ASSERT_TRUE(whole);
  for (size_t n = 0; n < full.size(); n += 7) {
    std::string cut = full.substr(0, n);
    auto got = FontCharacters(cut);
    if (got) {
      EXPECT_TRUE(std::includes(whole->begin(), whole->end(), got->begin(), got->end())) << n;
    }
  }
  std::string segs = Format4({{0x41, 0x43, 0, 4}}, {1, 2, 3});
  std::string font = FontWith(segs);
  for (size_t n = 0; n < font.size(); ++n) EXPECT_FALSE(FontCharacters(font.substr(0, n))) << n;
}

TEST(FontChars, ShippedFonts) {
  auto sans = FontFileCharacters((qmtest::AssetsDir() / "Fonts/QuillmarSans.ttf").string());
  auto fallback = FontFileCharacters((qmtest::AssetsDir() / "Fonts/QuillmarFallback.ttf").string());
  ASSERT_TRUE(sans && fallback);
  for (uint32_t cp : {0x41u, 0x7Au, 0xE9u, 0xBFu, 0x2026u, 0x202Fu, 0x20ACu})
    EXPECT_TRUE(sans->count(cp)) << cp;
  EXPECT_FALSE(sans->count(0xFF01));
  EXPECT_TRUE(fallback->count(0xFF01));
  EXPECT_FALSE(FontFileCharacters((qmtest::AssetsDir() / "Fonts/NoSuchFont.ttf").string()));
}

}  // namespace
}  // namespace eng
