// Walks the shipped fonts and texts and reports characters that no font can draw.
#include "game/font_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/font_chars.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The code points of a UTF-8 text; false at the first byte that does not decode.
bool Decode(const std::string& s, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (n == 4 || s.size() - i <= n) return false;  // not a lead byte, or cut short
    uint32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t >> 6) != 2) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    out.push_back(cp);
    i += n + 1;
  }
  return true;
}

void Strings(const nlohmann::json& node, std::vector<std::string>& out) {
  if (node.is_string()) {
    out.push_back(node.get<std::string>());
  } else if (node.is_structured()) {
    for (const auto& child : node) Strings(child, out);
  }
}

std::string CodePoint(uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

}  // namespace

int CheckFontCoverage(const std::string& assetsDir, std::ostream& out) {
  int faults = 0;
  const fs::path root(assetsDir);
  std::error_code ec;
  std::set<uint32_t> drawable;
  std::vector<fs::path> texts;
  int fonts = 0;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    fs::path rel = it->path().lexically_relative(root);
    std::string ext = Lower(rel.extension().string());
    std::string top = rel.begin()->string();
    if ((ext == ".ttf" || ext == ".otf") && top == "Fonts") {
      ++fonts;
      auto chars = eng::FontFileCharacters(it->path().string());
      if (!chars) {
        out << rel.generic_string() << ": not a font with a Unicode character map\n";
        ++faults;
        continue;
      }
      drawable.insert(chars->begin(), chars->end());
    } else if ((ext == ".json" || ext == ".txt" || ext == ".md" || ext == ".html") && top != "licenses" &&
               rel.generic_string() != "LICENSES.md") {
      texts.push_back(rel);
    }
  }
  if (fonts == 0) {
    out << "Fonts: no font, so no text can be drawn\n";
    return faults + 1;
  }
  std::sort(texts.begin(), texts.end());
  for (const fs::path& rel : texts) {
    std::string raw = ReadFile(root / rel);
    std::vector<std::string> strings;
    if (Lower(rel.extension().string()) == ".json") {
      nlohmann::json node = nlohmann::json::parse(raw, nullptr, false);
      if (node.is_discarded()) continue;  // the configuration check reports files that do not parse
      Strings(node, strings);
    } else {
      strings.push_back(std::move(raw));
    }
    std::set<uint32_t> missing;
    bool badUtf8 = false;
    for (const std::string& s : strings) {
      std::vector<uint32_t> cps;
      if (!Decode(s, cps)) badUtf8 = true;
      for (uint32_t cp : cps)
        if (cp >= 0x20 && !drawable.count(cp)) missing.insert(cp);
    }
    if (badUtf8) {
      out << rel.generic_string() << ": a text that is not UTF-8\n";
      ++faults;
    }
    for (uint32_t cp : missing) {
      out << rel.generic_string() << ": " << CodePoint(cp) << " '" << Utf8(cp)
          << "' is in no shipped font (re-run tools/subset_fonts.py)\n";
      ++faults;
    }
  }
  return faults;
}

}  // namespace qm
