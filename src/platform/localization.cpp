// Language codes and the system locale.
#include "platform/localization.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace qm {

std::string_view LanguageCode(Language language) {
  switch (language) {
    case Language::fr:
      return "fr";
    case Language::es:
      return "es";
    case Language::en:
      break;
  }
  return "en";
}

std::optional<Language> ParseLanguage(std::string_view text) {
  // A locale is language[_territory][.codeset][@modifier]; only the language counts.
  size_t end = 0;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  if (end != 2) return std::nullopt;
  if (end < text.size() && text[end] != '_' && text[end] != '-' && text[end] != '.' && text[end] != '@')
    return std::nullopt;
  std::string code;
  for (size_t i = 0; i < end; ++i)
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  if (code == "en") return Language::en;
  if (code == "fr") return Language::fr;
  if (code == "es") return Language::es;
  return std::nullopt;
}

Language LanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    return ParseLanguage(value).value_or(Language::en);
  }
  return Language::en;
}

std::string FillIn(std::string text, const std::string& first, const std::string& second) {
  for (auto [mark, value] :
       {std::pair<std::string_view, const std::string*>{"{0}", &first}, {"{1}", &second}}) {
    size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), *value);
  }
  return text;
}

}  // namespace qm
