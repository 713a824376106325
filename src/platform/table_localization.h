// Localisation from the word tables under "Config/Localization/<code>": the desktop's (and any
// device's) localisation service, and the content check of the tables.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/localization.h"

namespace qm {

// One language's table. A table file is a JSON object with the member "TextKey" (word
// identifier -> text) and optionally "Services" (identifier -> text of the device services' own
// screens, such as the simulated ads), "Menu" (identifier -> the screens' own words) and "Themes"
// (a theme's picture name -> its name; English names stay those of the gallery configuration).
struct WordTable {
  std::map<TextKey, std::string> texts;
  std::map<std::string, std::string> services;
  std::map<std::string, std::string> menu;
  std::map<std::string, std::string> themes;
  std::vector<std::string> faults;  // what was wrong with the file, one line each
  bool loaded = false;              // the file was there and parsed
};

// Parses a table's text; never throws.
WordTable ParseWordTable(const std::string& text);
// The resource path of a language's table.
std::string WordTablePath(Language language);

class TableLocalization : public LocalizationService {
 public:
  // Loads the three tables through the resource store.
  explicit TableLocalization(Language language);
  // Tables given directly (tests).
  TableLocalization(Language language, std::map<Language, WordTable> tables);

  Language Current() const override { return language_; }
  void SetLanguage(Language language) override { language_ = language; }
  std::string Get(TextKey key) const override;
  std::string ServiceText(const std::string& id) const override;
  std::string MenuText(const std::string& id) const override;
  std::string ThemeText(const std::string& id) const override;

 private:
  using Section = std::map<std::string, std::string> WordTable::*;
  const std::string* Find(Language language, TextKey key) const;
  std::string SectionText(Section section, const char* name, const std::string& id) const;
  void LogMissingOnce(const std::string& id) const;

  Language language_;
  std::map<Language, WordTable> tables_;
  mutable std::set<std::pair<Language, std::string>> logged_;
};

// Checks the three tables under assetsDir: each file exists and parses, holds every word
// identifier with a non-empty text, names no unknown identifier, carries every service and menu
// text that English has, fills in the same "{0}" and "{1}" as the English text, names in every
// language but English each theme of `themes` (picture names), French puts a narrow no-break space before ! ?
// ; and :, and Spanish opens every ! and ? with ¡ and ¿. One line a fault; returns the number of faults.
int CheckLocalization(const std::string& assetsDir, std::ostream& out,
                      const std::vector<std::string>& themes = {});

}  // namespace qm
