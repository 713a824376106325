// Reads a font's character map: the table directory, the Unicode subtables and their segments.
#include "engine/font_chars.h"

#include <fstream>
#include <sstream>

namespace eng {
namespace {

// Big-endian reads that answer false past the end instead of reading beyond it.
class Bytes {
 public:
  explicit Bytes(std::string_view b) : b_(b) {}
  bool U8(size_t at, uint32_t& v) const { return Read(at, 1, v); }
  bool U16(size_t at, uint32_t& v) const { return Read(at, 2, v); }
  bool U32(size_t at, uint32_t& v) const { return Read(at, 4, v); }

 private:
  // The check subtracts only after at is known to be within the buffer, so neither side can wrap.
  // With 10 bytes, at 9 and n 2, one byte is left and the answer is false.
  bool Read(size_t at, size_t n, uint32_t& v) const {
    if (at > b_.size() || b_.size() - at < n) return false;
    v = 0;
    // The cast keeps bytes of 0x80 and above from being sign-extended where char is signed. Bytes
    // 0x01, 0x02 give 0x0102.
    for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b_[at + i]);
    return true;
  }
  std::string_view b_;
};

// Segment tables larger than Unicode itself are damaged; stop there rather than loop for long.
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// One glyph byte for each code 0 to 255, after a 6-byte header. Glyph 0 is the missing glyph, so
// those codes are left out.
bool ReadFormat0(const Bytes& b, size_t at, std::set<uint32_t>& out) {
  for (uint32_t c = 0; c < 256; ++c) {
    uint32_t g;
    if (!b.U8(at + 6 + c, g)) return false;
    if (g != 0) out.insert(c);
  }
  return true;
}

bool ReadFormat4(const Bytes& b, size_t at, std::set<uint32_t>& out) {
  uint32_t segX2;
  if (!b.U16(at + 6, segX2)) return false;
  // Four parallel arrays of segX2 bytes each; the extra 2 skips the padding word after the end
  // codes. With at 0 and segX2 4 they begin at 14, 20, 24 and 28.
  size_t ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
  uint32_t total = 0;
  for (size_t s = 0; s < segX2 / 2; ++s) {
    uint32_t end, start, delta, range;
    if (!b.U16(ends + 2 * s, end) || !b.U16(starts + 2 * s, start) || !b.U16(deltas + 2 * s, delta) ||
        !b.U16(ranges + 2 * s, range))
      return false;
    if (start > end) return false;
    total += end - start + 1;
    if (total > 0x10000 + 1) return false;  // segments do not overlap: more than the plane is damage
    // 0xFFFF belongs to the closing segment and is not a character. The 32-bit counter also lets
    // the loop end when end is 0xFFFF.
    for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
      uint32_t g = 0;
      if (range == 0) {
        // The delta is added modulo 65536, which is how it can be negative: 0x41 with delta 0xFFE0
        // gives glyph 0x21.
        g = (c + delta) & 0xFFFF;
      } else {
        // A nonzero range is a byte distance from its own entry. With ranges at 28, s 1, range 4
        // and the third character of the segment, the slot is 28 + 2 + 4 + 4 = 38.
        size_t slot = ranges + 2 * s + range + 2 * (c - start);
        if (!b.U16(slot, g)) return false;
        // A stored 0 means no glyph, so the delta must not turn it into one.
        if (g != 0) g = (g + delta) & 0xFFFF;
      }
      if (g != 0) out.insert(c);
    }
  }
  return true;
}

// One dense run of codes: first 32 and count 3 cover 32, 33 and 34.
bool ReadFormat6(const Bytes& b, size_t at, std::set<uint32_t>& out) {
  uint32_t first, count;
  if (!b.U16(at + 6, first) || !b.U16(at + 8, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t g;
    if (!b.U16(at + 10 + 2 * i, g)) return false;
    if (g != 0) out.insert(first + i);
  }
  return true;
}

bool ReadFormat12(const Bytes& b, size_t at, std::set<uint32_t>& out) {
  uint32_t groups;
  if (!b.U32(at + 12, groups)) return false;
  uint32_t total = 0;
  // The group count comes from the file and may be huge; the bounds checks end the loop once the
  // bytes run out.
  for (uint32_t i = 0; i < groups; ++i) {
    uint32_t start, end, glyph;
    size_t g = at + 16 + 12 * static_cast<size_t>(i);
    if (!b.U32(g, start) || !b.U32(g + 4, end) || !b.U32(g + 8, glyph)) return false;
    if (end > kMaxCodePoint || start > end) return false;
    // Both ends are checked first and the total is tested after each group, so this sum cannot
    // wrap.
    total += end - start + 1;
    if (total > kMaxCodePoint + 1) return false;
    // Glyphs rise with the characters: a group from 0x41 at glyph 5 gives 0x43 glyph 7.
    for (uint32_t c = start; c <= end; ++c)
      if (glyph + (c - start) != 0) out.insert(c);
  }
  return true;
}

// Unicode subtables: platform 0 (any encoding), Windows Unicode BMP (3, 1) and full (3, 10).
bool IsUnicode(uint32_t platform, uint32_t encoding) {
  return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

}  // namespace

std::optional<std::set<uint32_t>> FontCharacters(std::string_view bytes) {
  Bytes b(bytes);
  size_t font = 0;
  uint32_t tag;
  if (!b.U32(0, tag)) return std::nullopt;
  if (tag == 0x74746366) {  // "ttcf": a collection; its first font
    uint32_t first;
    if (!b.U32(12, first)) return std::nullopt;
    font = first;
    if (!b.U32(font, tag)) return std::nullopt;
  }
  if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565)
    return std::nullopt;  // TrueType, "OTTO", "true"
  uint32_t tables;
  if (!b.U16(font + 4, tables)) return std::nullopt;
  size_t cmap = 0;
  for (uint32_t i = 0; i < tables && !cmap; ++i) {
    uint32_t t, offset;
    // Directory records are 16 bytes, with the tag first and the table's offset 8 bytes in.
    if (!b.U32(font + 12 + 16 * i, t) || !b.U32(font + 12 + 16 * i + 8, offset)) return std::nullopt;
    // Table offsets count from the start of the file, even in a collection, so font is not added.
    // A cmap of 0 also stands for not found.
    if (t == 0x636D6170) cmap = offset;  // "cmap"
  }
  uint32_t subtables;
  if (!cmap || !b.U16(cmap + 2, subtables)) return std::nullopt;
  std::set<uint32_t> out;
  bool any = false;
  for (uint32_t i = 0; i < subtables; ++i) {
    uint32_t platform, encoding, offset, format;
    size_t rec = cmap + 4 + 8 * static_cast<size_t>(i);
    if (!b.U16(rec, platform) || !b.U16(rec + 2, encoding) || !b.U32(rec + 4, offset)) return std::nullopt;
    if (!IsUnicode(platform, encoding)) continue;
    size_t at = cmap + offset;
    if (!b.U16(at, format)) return std::nullopt;
    bool ok = format == 0    ? ReadFormat0(b, at, out)
              : format == 4  ? ReadFormat4(b, at, out)
              : format == 6  ? ReadFormat6(b, at, out)
              : format == 12 ? ReadFormat12(b, at, out)
                             : true;  // another format: other subtables may still serve
    // One damaged subtable rejects the whole font, even if earlier ones filled out.
    if (!ok) return std::nullopt;
    // Separates a readable map without characters, which gives an empty set, from a font with no
    // supported map, which gives nullopt.
    any = any || format == 0 || format == 4 || format == 6 || format == 12;
  }
  if (!any) return std::nullopt;
  return out;
}

std::optional<std::set<uint32_t>> FontFileCharacters(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  // An empty file arrives here as an empty string and fails at the first tag read.
  return FontCharacters(s.str());
}

}  // namespace eng
