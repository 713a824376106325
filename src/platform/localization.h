// The localisation service: the text of a word identifier in the current language.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_key.h"

namespace qm {

enum class Language { en, fr, es };

std::string_view LanguageCode(Language language);  // "en", "fr", "es"
// "en", "fr", "es", or a locale such as "fr_FR.UTF-8" or "es-ES"; nullopt for anything else.
std::optional<Language> ParseLanguage(std::string_view text);
// The language of the system locale: LC_ALL, then LC_MESSAGES, then LANG (the first one set
// and not empty decides); English when it names none of ours.
Language LanguageFromEnvironment();

// A word table's text with "{0}" and "{1}" (each once) replaced by the values.
std::string FillIn(std::string text, const std::string& first, const std::string& second = "");

class LocalizationService {
 public:
  virtual ~LocalizationService() = default;
  virtual Language Current() const = 0;
  virtual void SetLanguage(Language language) = 0;
  // Never empty: a text missing in the current language comes in English, and one missing in
  // English too is the identifier itself.
  virtual std::string Get(TextKey key) const = 0;
  // A text of the device services' own screens (simulated ads, the store's dialog) by its
  // identifier, with the same fallback; the identifier itself when nobody has it.
  virtual std::string ServiceText(const std::string& id) const { return id; }
  // A word of the menu screens' own (captions, badges, switch states) by its identifier, with the
  // same fallback.
  virtual std::string MenuText(const std::string& id) const { return id; }
  // The name of a picture theme (by its picture name, "fruit") in the current language, with the
  // same fallback; the identifier itself when nobody has it.
  virtual std::string ThemeText(const std::string& id) const { return id; }
};

}  // namespace qm
