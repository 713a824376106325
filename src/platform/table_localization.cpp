// Word tables: loading, lookup with the English fallback, and the content check.
#include "platform/table_localization.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/resources.h"

namespace qm {

namespace {

constexpr Language kLanguages[] = {Language::en, Language::fr, Language::es};

// The members of a table that map plain identifiers to texts, beside "TextKey".
struct NamedSection {
  const char* name;
  std::map<std::string, std::string> WordTable::*texts;
};
constexpr NamedSection kSections[] = {
    {"Services", &WordTable::services}, {"Menu", &WordTable::menu}, {"Themes", &WordTable::themes}};

// The text of a JSON member that should be a string; a fault line otherwise.
bool ReadText(const nlohmann::json& value, const std::string& where, std::string& out, WordTable& table) {
  if (!value.is_string()) {
    table.faults.push_back(where + ": not a text");
    return false;
  }
  out = value.get<std::string>();
  if (out.empty()) {
    table.faults.push_back(where + ": empty text");
    return false;
  }
  return true;
}

}  // namespace

WordTable ParseWordTable(const std::string& text) {
  WordTable table;
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    table.faults.push_back("not a JSON object");
    return table;
  }
  table.loaded = true;
  auto keys = root.find("TextKey");
  if (keys == root.end() || !keys->is_object()) {
    table.faults.push_back("no \"TextKey\" object");
  } else {
    for (auto it = keys->begin(); it != keys->end(); ++it) {
      std::optional<TextKey> key = TextKeyFromName(it.key());
      if (!key) {
        table.faults.push_back("unknown word identifier " + it.key());
        continue;
      }
      std::string value;
      if (ReadText(it.value(), it.key(), value, table)) table.texts[*key] = value;
    }
  }
  for (const NamedSection& section : kSections) {
    auto member = root.find(section.name);
    if (member == root.end()) continue;
    if (!member->is_object()) {
      table.faults.push_back("\"" + std::string(section.name) + "\" is not an object");
      continue;
    }
    for (auto it = member->begin(); it != member->end(); ++it) {
      std::string value;
      if (ReadText(it.value(), section.name + ("." + it.key()), value, table))
        (table.*section.texts)[it.key()] = value;
    }
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    bool known = it.key() == "TextKey";
    for (const NamedSection& section : kSections) known = known || it.key() == section.name;
    if (!known) table.faults.push_back("unknown member " + it.key());
  }
  return table;
}

std::string WordTablePath(Language language) {
  return "Config/Localization/" + std::string(LanguageCode(language));
}

namespace {
std::map<Language, WordTable> LoadTables() {
  std::map<Language, WordTable> tables;
  for (Language l : kLanguages) {
    std::optional<std::string> text = eng::Resources::LoadText(WordTablePath(l));
    if (!text) {
      eng::Log::Warning("word table missing: " + WordTablePath(l));
      tables[l] = WordTable{};
      continue;
    }
    WordTable table = ParseWordTable(*text);
    for (const std::string& fault : table.faults)
      eng::Log::Warning("word table " + std::string(LanguageCode(l)) + ": " + fault);
    tables[l] = std::move(table);
  }
  return tables;
}
}  // namespace

TableLocalization::TableLocalization(Language language) : TableLocalization(language, LoadTables()) {}

TableLocalization::TableLocalization(Language language, std::map<Language, WordTable> tables)
    : language_(language), tables_(std::move(tables)) {}

const std::string* TableLocalization::Find(Language language, TextKey key) const {
  auto t = tables_.find(language);
  if (t == tables_.end()) return nullptr;
  auto it = t->second.texts.find(key);
  return it == t->second.texts.end() ? nullptr : &it->second;
}

void TableLocalization::LogMissingOnce(const std::string& id) const {
  if (!logged_.insert({language_, id}).second) return;
  eng::Log::Warning("text missing in " + std::string(LanguageCode(language_)) + ": " + id);
}

std::string TableLocalization::Get(TextKey key) const {
  if (const std::string* text = Find(language_, key)) return *text;
  std::string id(TextKeyName(key));
  if (id.empty()) id = "TextKey " + std::to_string(static_cast<int>(key));
  LogMissingOnce(id);
  if (const std::string* text = Find(Language::en, key)) return *text;
  return id;
}

std::string TableLocalization::SectionText(Section section, const char* name, const std::string& id) const {
  for (Language l : {language_, Language::en}) {
    auto t = tables_.find(l);
    if (t == tables_.end()) continue;
    const std::map<std::string, std::string>& texts = t->second.*section;
    auto it = texts.find(id);
    if (it != texts.end()) return it->second;
    if (l == language_) LogMissingOnce(name + ("." + id));
  }
  return id;
}

std::string TableLocalization::ServiceText(const std::string& id) const {
  return SectionText(&WordTable::services, "Services", id);
}

std::string TableLocalization::MenuText(const std::string& id) const {
  return SectionText(&WordTable::menu, "Menu", id);
}

std::string TableLocalization::ThemeText(const std::string& id) const {
  return SectionText(&WordTable::themes, "Themes", id);
}

namespace {

// French typography: ! ? ; : follow a narrow no-break space (U+202F), never a plain or no space.
void CheckFrenchSpaces(const std::string& id, const std::string& text, std::vector<std::string>& faults) {
  static const std::string kNarrow = "\u202f";
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '!' && c != '?' && c != ';' && c != ':') continue;
    if (i > 0 && (text[i - 1] == '!' || text[i - 1] == '?')) continue;  // "?!" shares one space
    if (i >= kNarrow.size() && text.compare(i - kNarrow.size(), kNarrow.size(), kNarrow) == 0) continue;
    faults.push_back(id + ": no narrow no-break space before '" + std::string(1, c) + "'");
  }
}

// Spanish punctuation: every ! and ? closes an ¡ or ¿ opened before it in the same text.
void CheckSpanishMarks(const std::string& id, const std::string& text, std::vector<std::string>& faults) {
  struct Pair {
    const char* open;
    char close;
    int depth;
  } pairs[] = {{"\u00a1", '!', 0}, {"\u00bf", '?', 0}};
  for (size_t i = 0; i < text.size(); ++i) {
    for (Pair& p : pairs) {
      if (text.compare(i, 2, p.open) == 0) ++p.depth;
      if (text[i] != p.close) continue;
      if (p.depth > 0)
        --p.depth;
      else
        faults.push_back(id + ": '" + std::string(1, p.close) + "' without its opening " + p.open);
    }
  }
}

// The slots a text fills in ("{0}", "{1}"): a translation must keep exactly the slots of the
// English text, or a figure goes missing or a raw "{0}" shows.
std::string Slots(const std::string& text) {
  std::string slots;
  for (const char* slot : {"{0}", "{1}"})
    if (text.find(slot) != std::string::npos) slots += slot;
  return slots;
}

void CheckSlots(const std::string& id, const std::string& english, const std::string& text,
                std::vector<std::string>& faults) {
  std::string want = Slots(english), have = Slots(text);
  if (want != have)
    faults.push_back(id + ": fills in " + (have.empty() ? "nothing" : have) + " where English fills in " +
                     (want.empty() ? "nothing" : want));
}

}  // namespace

int CheckLocalization(const std::string& assetsDir, std::ostream& out,
                      const std::vector<std::string>& themes) {
  int faults = 0;
  auto fault = [&](Language l, const std::string& line) {
    out << "Config/Localization/" << LanguageCode(l) << ": " << line << "\n";
    ++faults;
  };
  std::map<Language, WordTable> tables;
  for (Language l : kLanguages) {
    std::filesystem::path file = std::filesystem::path(assetsDir) / "Config" / "Localization" /
                                 (std::string(LanguageCode(l)) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      fault(l, "missing");
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    tables[l] = ParseWordTable(text.str());
  }
  for (auto& [l, table] : tables) {
    for (const std::string& f : table.faults) fault(l, f);
    if (!table.loaded) continue;
    for (TextKey key : AllTextKeys())
      if (!table.texts.count(key)) fault(l, "no text for " + std::string(TextKeyName(key)));
    if (l != Language::en && tables.count(Language::en))
      for (const NamedSection& section : kSections)
        for (const auto& [id, text] : tables[Language::en].*section.texts)
          if (!(table.*section.texts).count(id))
            fault(l, "no text for " + std::string(section.name) + "." + id);
    if (l != Language::en)
      for (const std::string& theme : themes)
        if (!table.themes.count(theme)) fault(l, "no name for the theme " + theme);
    if (l != Language::en && tables.count(Language::en)) {
      const WordTable& en = tables[Language::en];
      std::vector<std::string> slots;
      for (const auto& [key, text] : table.texts)
        if (auto it = en.texts.find(key); it != en.texts.end())
          CheckSlots(std::string(TextKeyName(key)), it->second, text, slots);
      for (const NamedSection& section : kSections)
        for (const auto& [id, text] : table.*section.texts)
          if (auto it = (en.*section.texts).find(id); it != (en.*section.texts).end())
            CheckSlots(section.name + ("." + id), it->second, text, slots);
      for (const std::string& f : slots) fault(l, f);
    }
    // The language's own typography, over every text of its table.
    auto* typography = l == Language::fr   ? &CheckFrenchSpaces
                       : l == Language::es ? &CheckSpanishMarks
                                           : nullptr;
    if (typography) {
      std::vector<std::string> typo;
      for (const auto& [key, text] : table.texts) typography(std::string(TextKeyName(key)), text, typo);
      for (const NamedSection& section : kSections)
        for (const auto& [id, text] : table.*section.texts) typography(section.name + ("." + id), text, typo);
      for (const std::string& f : typo) fault(l, f);
    }
  }
  return faults;
}

}  // namespace qm
