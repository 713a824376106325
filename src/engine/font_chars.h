// The characters a TrueType or OpenType font file can draw, read from its character map, so
// content checks can tell a text that would come out as empty boxes without starting a renderer.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace eng {

// Every code point that the font's Unicode character maps (formats 0, 4, 6 and 12; the first
// font of a collection) send to a real glyph. nullopt when the bytes are not a font with a
// readable Unicode map. Never reads outside the bytes, whatever they hold.
std::optional<std::set<uint32_t>> FontCharacters(std::string_view bytes);

// The same for a file; nullopt when it cannot be read or is not such a font.
std::optional<std::set<uint32_t>> FontFileCharacters(const std::string& file);

}  // namespace eng
