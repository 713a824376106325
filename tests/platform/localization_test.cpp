// Word identifiers, language choice, the English fallback and the word-table check.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "engine/log.h"
#include "engine/resources.h"
#include "platform/table_localization.h"
#include "support/test_env.h"

namespace qm {
namespace {

TEST(TextKey, NamesAndNumbersRoundTrip) {
  struct Case {
    int number;
    const char* name;
  } cases[] = {{0, "MainUI_PlayBtn_id"}, {8, "SetiingUI_Share"}, {17, "RebortUI_Ad"},
               {21, "LoseUI_LevelText"}, {37, "Loading_UI"},     {38, "MainUI_Shopbtn"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TextKeyName(static_cast<TextKey>(c.number)), c.name);
    ASSERT_TRUE(TextKeyFromName(c.name)) << c.name;
    EXPECT_EQ(static_cast<int>(*TextKeyFromName(c.name)), c.number);
  }
  for (TextKey key : AllTextKeys()) EXPECT_EQ(TextKeyFromName(TextKeyName(key)), key);
  EXPECT_EQ(TextKeyName(static_cast<TextKey>(kTextKeyCount)), "");
  EXPECT_FALSE(TextKeyFromName("mainui_playbtn_id"));
}

TEST(Language, ParsesCodesAndLocales) {
  struct Case {
    const char* text;
    std::optional<Language> want;
  } cases[] = {{"en", Language::en},          {"fr", Language::fr},    {"es", Language::es},
               {"fr_FR.UTF-8", Language::fr}, {"es-ES", Language::es}, {"FR_ca", Language::fr},
               {"en_GB@euro", Language::en},  {"de_DE", std::nullopt}, {"C", std::nullopt},
               {"POSIX", std::nullopt},       {"", std::nullopt},      {"fra", std::nullopt},
               {"fr!", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseLanguage(c.text), c.want) << c.text;
}

// Sets the three locale variables for one case and puts the old ones back.
class LocaleEnv {
 public:
  LocaleEnv(const char* all, const char* messages, const char* lang) {
    for (int i = 0; i < 3; ++i) {
      const char* old = getenv(kNames[i]);
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Apply(0, all);
    Apply(1, messages);
    Apply(2, lang);
  }
  ~LocaleEnv() {
    for (int i = 0; i < 3; ++i) Apply(i, saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void Apply(int i, const char* v) {
    if (v)
      setenv(kNames[i], v, 1);
    else
      unsetenv(kNames[i]);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved_[3];
};

TEST(Language, FollowsTheSystemLocaleInPosixOrder) {
  struct Case {
    const char *all, *messages, *lang;
    Language want;
  } cases[] = {
      {nullptr, nullptr, "fr_FR.UTF-8", Language::fr},
      {"es_ES.UTF-8", nullptr, "fr_FR.UTF-8", Language::es},  // LC_ALL wins
      {"", "es_MX", "fr_FR", Language::es},                   // an empty one does not count
      {nullptr, nullptr, "de_DE.UTF-8", Language::en},        // not ours: English
      {"C", nullptr, "fr_FR", Language::en},                  // the first set one decides
      {nullptr, nullptr, nullptr, Language::en},
  };
  for (const Case& c : cases) {
    LocaleEnv env(c.all, c.messages, c.lang);
    EXPECT_EQ(LanguageFromEnvironment(), c.want) << (c.lang ? c.lang : "-");
  }
}

WordTable Table(std::map<TextKey, std::string> texts) {
  WordTable t;
  t.loaded = true;
  t.texts = std::move(texts);
  return t;
}

TEST(TableLocalization, FallsBackToEnglishAndLogsOnce) {
  eng::LogCapture log;
  std::map<Language, WordTable> tables;
  tables[Language::en] = Table({{TextKey::MainUI_PlayBtn_id, "Play"}, {TextKey::PauseUI_Home, "Home"}});
  tables[Language::fr] = Table({{TextKey::MainUI_PlayBtn_id, "Jouer"}});
  TableLocalization loc(Language::fr, tables);
  EXPECT_EQ(loc.Get(TextKey::MainUI_PlayBtn_id), "Jouer");
  EXPECT_EQ(loc.Get(TextKey::PauseUI_Home), "Home");
  EXPECT_EQ(loc.Get(TextKey::PauseUI_Home), "Home");
  EXPECT_EQ(log.Count("text missing in fr: PauseUI_Home"), 1);
  // Missing in English too: the identifier, still logged once.
  EXPECT_EQ(loc.Get(TextKey::WinUI_Next), "WinUI_Next");
  EXPECT_EQ(loc.Get(TextKey::WinUI_Next), "WinUI_Next");
  EXPECT_EQ(log.Count("WinUI_Next"), 1);
  loc.SetLanguage(Language::en);
  EXPECT_EQ(loc.Get(TextKey::MainUI_PlayBtn_id), "Play");
}

TEST(TableLocalization, ServiceAndMenuTextsFallBackToEnglishAndKeepToTheirMember) {
  eng::LogCapture log;
  std::map<Language, WordTable> tables;
  tables[Language::en].services = {{"AdClose", "Close"}};
  tables[Language::en].menu = {{"SettingOn", "ON"}, {"GalleryFree", "Free"}};
  tables[Language::fr].services = {{"AdClose", "Fermer"}};
  tables[Language::fr].menu = {{"SettingOn", "OUI"}};
  TableLocalization loc(Language::fr, tables);
  struct Case {
    bool menu;
    const char* id;
    const char* want;
  } cases[] = {
      {true, "SettingOn", "OUI"},   {true, "GalleryFree", "Free"},      // English fallback
      {true, "AdClose", "AdClose"}, {false, "SettingOn", "SettingOn"},  // members do not mix
      {false, "AdClose", "Fermer"}, {true, "Nobody", "Nobody"},        {true, "GalleryFree", "Free"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.menu ? loc.MenuText(c.id) : loc.ServiceText(c.id), c.want) << c.id;
  EXPECT_EQ(log.Count("text missing in fr: Menu.GalleryFree"), 1);
  EXPECT_EQ(log.Count("text missing in fr: Services.SettingOn"), 1);
}

TEST(TableLocalization, ShippedTablesGiveEveryTextInEveryLanguage) {
  eng::LogCapture log;
  eng::Resources::SetRoot(qmtest::AssetsDir().string());
  TableLocalization loc(Language::en);
  for (Language l : {Language::en, Language::fr, Language::es}) {
    loc.SetLanguage(l);
    for (TextKey key : AllTextKeys()) EXPECT_FALSE(loc.Get(key).empty());
  }
  EXPECT_FALSE(log.Contains("text missing"));
  loc.SetLanguage(Language::fr);
  EXPECT_EQ(loc.Get(TextKey::SettingUI_TitleText), "Paramètres");
  EXPECT_EQ(loc.Get(TextKey::LoseUI_TimeOutText), "Temps écoulé\u202f!");
  loc.SetLanguage(Language::es);
  EXPECT_EQ(loc.Get(TextKey::GuideUI_Title), "¿Cómo se juega?");
}

TEST(WordTables, ShippedTablesPassTheCheck) {
  std::ostringstream out;
  EXPECT_EQ(CheckLocalization(qmtest::AssetsDir().string(), out), 0) << out.str();
}

TEST(WordTables, CheckFindsEachKindOfFault) {
  qmtest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Config" / "Localization");
  auto write = [&](const char* lang, const std::string& body) {
    qmtest::WriteFile(dir.Path() / "Config" / "Localization" / (std::string(lang) + ".json"), body);
  };
  // English complete; French with faults; Spanish missing.
  std::string en = "{\"TextKey\": {";
  for (TextKey key : AllTextKeys()) en += "\"" + std::string(TextKeyName(key)) + "\": \"x\",";
  en.back() = '}';
  en +=
      ", \"Services\": {\"AdLabel\": \"Ad\"}, \"Menu\": {\"GuideStep4\": \"x\", \"Paid\": \"Paid {0}\", "
      "\"Kept\": \"{0} of {1}\"}, \"Themes\": {}}";
  write("en", en);
  std::string fr = en;
  fr.replace(fr.find("\"WinUI_Next\": \"x\","), std::string("\"WinUI_Next\": \"x\",").size(), "");
  fr.replace(fr.find("\"PauseUI_Home\": \"x\""), std::string("\"PauseUI_Home\": \"x\"").size(),
             "\"PauseUI_Home\": \"Accueil !\", \"PauseUI_Homme\": \"y\"");
  fr.replace(fr.find("\"Loading_UI\": \"x\""), std::string("\"Loading_UI\": \"x\"").size(),
             "\"Loading_UI\": 3");
  fr.replace(fr.find("\"Services\": {\"AdLabel\": \"Ad\"}"),
             std::string("\"Services\": {\"AdLabel\": \"Ad\"}").size(),
             "\"Services\": {\"Other\": \"Pub\\u202f?\"}");
  // A translation keeps the English text's slots: none lost, none made up.
  std::string menu = "\"Menu\": {\"GuideStep4\": \"x\", \"Paid\": \"Paid {0}\", \"Kept\": \"{0} of {1}\"}";
  fr.replace(fr.find(menu), menu.size(),
             "\"Menu\": {\"GuideStep5\": \"Trois virages: interdit\", \"Paid\": \"Pay\u00e9\", "
             "\"Kept\": \"{1} sur {0}\"}");
  fr.replace(fr.find("\"PauseUI_Restart\": \"x\""), std::string("\"PauseUI_Restart\": \"x\"").size(),
             "\"PauseUI_Restart\": \"x {0}\"");
  // Every configured theme is named, except in English, which keeps the configuration's names.
  fr.replace(fr.find("\"Themes\": {}"), std::string("\"Themes\": {}").size(),
             "\"Themes\": {\"fruit\": \"Fruits\", \"space\": \"Espace !\"}");
  write("fr", fr);
  std::ostringstream out;
  int faults = CheckLocalization(dir.Path().string(), out, {"fruit", "ocean"});
  std::string report = out.str();
  const char* expected[] = {
      "Config/Localization/fr: no name for the theme ocean",
      "Config/Localization/fr: Themes.space: no narrow no-break space before '!'",
      "Config/Localization/es: missing",
      "Config/Localization/fr: no text for WinUI_Next",
      "Config/Localization/fr: unknown word identifier PauseUI_Homme",
      "Config/Localization/fr: Loading_UI: not a text",
      "Config/Localization/fr: no text for Loading_UI",
      "Config/Localization/fr: PauseUI_Home: no narrow no-break space before '!'",
      "Config/Localization/fr: no text for Services.AdLabel",
      "Config/Localization/fr: no text for Menu.GuideStep4",
      "Config/Localization/fr: Menu.GuideStep5: no narrow no-break space before ':'",
      "Config/Localization/fr: Menu.Paid: fills in nothing where English fills in {0}",
      "Config/Localization/fr: PauseUI_Restart: fills in {0} where English fills in nothing",
  };
  for (const char* line : expected) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_EQ(faults, static_cast<int>(std::size(expected))) << report;
  EXPECT_EQ(report.find("Other"), std::string::npos);  // a correct French space is no fault
}

TEST(WordTables, SpanishQuestionsAndExclamationsOpenWithTheirMarks) {
  qmtest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Config" / "Localization");
  auto table = [](const std::string& special) {
    std::string t = "{\"TextKey\": {";
    for (TextKey key : AllTextKeys())
      t += "\"" + std::string(TextKeyName(key)) + "\": \"" + (key == TextKey::WinUI_Next ? special : "x") +
           "\",";
    t.back() = '}';
    return t + "}";
  };
  for (const char* lang : {"en", "fr"})
    qmtest::WriteFile(dir.Path() / "Config" / "Localization" / (std::string(lang) + ".json"), table("x"));
  struct Case {
    const char* text;
    int faults;
  } cases[] = {{"¡Hola! ¿Qué tal?", 0}, {"Mucho más: ¡emparéjalos todos!", 0},
               {"¿De verdad? ¡Sí!", 0}, {"Hola!", 1},
               {"¿Qué? Bien?", 1},      {"Sí!!", 2}};
  for (const Case& c : cases) {
    qmtest::WriteFile(dir.Path() / "Config" / "Localization" / "es.json", table(c.text));
    std::ostringstream out;
    EXPECT_EQ(CheckLocalization(dir.Path().string(), out), c.faults) << c.text << "\n" << out.str();
  }
}

TEST(WordTables, DamagedFileIsOneFault) {
  for (const char* text : {"", "[1, 2]", "{\"TextKey\": 5}", "{\"TextKey\": {}, \"Extra\": 1}",
                           "{\"TextKey\": {}, \"Menu\": 3}"}) {
    WordTable t = ParseWordTable(text);
    EXPECT_FALSE(t.faults.empty()) << text;
    EXPECT_TRUE(t.texts.empty());
  }
}

}  // namespace
}  // namespace qm
