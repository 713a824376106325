// The service registry, the desktop address opener and the machine's facts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/log.h"
#include "engine/resources.h"
#include "platform/desktop.h"
#include "platform/fakes.h"
#include "support/test_env.h"

namespace qm {
namespace {

TEST(Device, InstalledServicesAreReachedUntilReset) {
  {
    DeviceDoubles doubles;
    doubles.localization.texts[{Language::en, TextKey::WinUI_Next}] = "Next";
    EXPECT_EQ(Device::Text(TextKey::WinUI_Next), "Next");
    Device::Toast().Show("hello", 3, kToastGreen);
    ASSERT_EQ(doubles.toast.shown.size(), 1u);
    EXPECT_EQ(&Device::Ads(), &doubles.ads);
    auto& other = Device::Use(std::make_unique<FakeAds>());
    EXPECT_EQ(&Device::Ads(), &other);
  }
  // A fresh double after the scope: nothing of the test above is left.
  EXPECT_EQ(Device::Text(TextKey::WinUI_Next), "[WinUI_Next]");
  auto* toast = dynamic_cast<FakeToast*>(&Device::Toast());
  ASSERT_NE(toast, nullptr);
  EXPECT_TRUE(toast->shown.empty());
}

TEST(UrlOpener, OnlyWebMailAndPlainLocalAddressesAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
    const char* path;  // what a file: address names
  } cases[] = {
      {"https://example.org/privacy", true, ""},
      {"HTTP://example.org", true, ""},
      {"mailto:help@example.org?subject=Hi%20there&body=a b", true, ""},
      {"file:///usr/share/quillmar/assets/Docs/privacy.en.html", true,
       "/usr/share/quillmar/assets/Docs/privacy.en.html"},
      {"FILE:///opt/My%20Games/terms.fr.html", true, "/opt/My Games/terms.fr.html"},
      {"file:///a/../etc/passwd", false, ""},
      {"file:///a/%2E%2E/etc/passwd", false, ""},  // the same, encoded
      {"file:///a%2F..%2Fetc", false, ""},
      {"file:///a/./b", false, ""},
      {"file:///a//b", false, ""},
      {"file:///a/b?x=1", false, ""},
      {"file:///a/%0Ab", false, ""},
      {"file:///a/%zz", false, ""},
      {"file://host/share/x", false, ""},
      {"file:///", false, ""},
      {"javascript:alert(1)", false, ""},
      {"-x https://example.org", false, ""},
      {"https://example.org/\nsecond", false, ""},
      {"https://", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
    EXPECT_EQ(LocalPathOf(c.url), c.path) << c.url;
  }
  // FileUrl and LocalPathOf undo each other, odd characters included.
  for (const char* path : {"/opt/My Games/a&b#c?.html", "/tmp/caf\xc3\xa9/x%y.html"}) {
    EXPECT_TRUE(IsOpenableUrl(FileUrl(path))) << path;
    EXPECT_EQ(LocalPathOf(FileUrl(path)), path);
  }
}

// A stand-in opener that writes each argument it got on a line of its own.
std::string FakeOpenerScript(const qmtest::TempDir& dir) {
  std::string script = dir.File("opener.sh");
  qmtest::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                dir.File("args.txt") + "\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

TEST(DesktopUrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
  qmtest::TempDir dir;
  DesktopUrlOpener opener(FakeOpenerScript(dir));
  std::string url = "mailto:help@example.org?subject=Hi; touch " + dir.File("owned") + " $(id) `id` 'q'";
  ASSERT_TRUE(opener.Open(url));
  opener.WaitAll();
  EXPECT_EQ(qmtest::ReadFile(dir.File("args.txt")), url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("owned")));
}

TEST(DesktopUrlOpener, RefusesAndReportsFailures) {
  eng::LogCapture log;
  qmtest::TempDir dir;
  DesktopUrlOpener opener(FakeOpenerScript(dir));
  EXPECT_FALSE(opener.Open("file:///a/../etc/passwd"));
  opener.WaitAll();
  EXPECT_FALSE(std::filesystem::exists(dir.File("args.txt")));
  EXPECT_TRUE(log.Contains("refused to open"));
  DesktopUrlOpener missing(dir.File("no-such-opener"));
  EXPECT_FALSE(missing.Open("https://example.org"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "cannot start"));
}

// Local files: only regular files inside the documents folder, once links are followed.
TEST(DesktopUrlOpener, OpensOnlyTheGamesOwnDocuments) {
  namespace fs = std::filesystem;
  qmtest::TempDir dir;
  fs::create_directories(dir.Path() / "Docs" / "sub");
  qmtest::WriteFile(dir.Path() / "Docs" / "privacy.en.html", "<p>hi</p>");
  qmtest::WriteFile(dir.Path() / "secret.txt", "no");
  fs::create_symlink(dir.Path() / "secret.txt", dir.Path() / "Docs" / "link.html");
  struct Case {
    fs::path file;
    bool folderSet, opened;
  } cases[] = {
      {dir.Path() / "Docs" / "privacy.en.html", true, true},
      {dir.Path() / "Docs" / "privacy.en.html", false, false},  // no documents folder given
      {dir.Path() / "secret.txt", true, false},
      {dir.Path() / "Docs" / "link.html", true, false},  // a link that leads out
      {dir.Path() / "Docs" / "sub", true, false},        // a folder
      {dir.Path() / "Docs" / "missing.html", true, false},
  };
  for (const Case& c : cases) {
    fs::remove(dir.File("args.txt"));
    DesktopUrlOpener opener(FakeOpenerScript(dir));
    if (c.folderSet) opener.AllowFilesUnder((dir.Path() / "Docs").string());
    std::string url = FileUrl(c.file.string());
    EXPECT_EQ(opener.Open(url), c.opened) << c.file;
    opener.WaitAll();
    EXPECT_EQ(fs::exists(dir.File("args.txt")), c.opened) << c.file;
    if (c.opened) {
      EXPECT_EQ(qmtest::ReadFile(dir.File("args.txt")), url + "\n");
    }
  }
}

// An opener that starts but gives up (xdg-open without a browser exits non-zero) is heard on a
// later poll, once; one that succeeds is not.
TEST(DesktopUrlOpener, AnOpenerThatGivesUpIsReportedOnce) {
  qmtest::TempDir dir;
  for (int code : {0, 3}) {
    std::string script = dir.File("exit" + std::to_string(code) + ".sh");
    qmtest::WriteFile(script, "#!/bin/sh\nexit " + std::to_string(code) + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    DesktopUrlOpener opener(script);
    int failures = 0;
    opener.onFailed = [&] { ++failures; };
    ASSERT_TRUE(opener.Open("https://example.org"));
    for (int i = 0; i < 200 && failures == 0; ++i) {
      opener.Poll();
      usleep(10000);
    }
    opener.WaitAll();
    opener.Poll();
    EXPECT_EQ(failures, code == 0 ? 0 : 1) << code;
  }
}

// The privacy policy and the terms of use ship in every language, each file in its language.
TEST(Device, TheShippedDocumentsComeInThePlayersLanguage) {
  DeviceDoubles doubles;
  eng::Resources::SetRoot(qmtest::AssetsDir().string());
  for (Language l : {Language::en, Language::fr, Language::es}) {
    doubles.localization.language = l;
    for (const char* name : {"privacy", "terms"}) {
      std::string url = Device::DocumentUrl(name);
      std::string path = LocalPathOf(url);
      ASSERT_FALSE(path.empty()) << name << " " << LanguageCode(l);
      EXPECT_EQ(std::filesystem::path(path).filename().string(),
                std::string(name) + "." + std::string(LanguageCode(l)) + ".html");
      std::string text = qmtest::ReadFile(path);
      EXPECT_NE(text.find("<html lang=\"" + std::string(LanguageCode(l)) + "\">"), std::string::npos) << path;
      EXPECT_GT(text.size(), 1500u) << path;
    }
  }
  // Names are fixed words; anything else is refused.
  eng::LogCapture log;
  EXPECT_EQ(Device::DocumentUrl("../Config/BuildSettings"), "");
  EXPECT_EQ(Device::DocumentUrl("missing"), "");
  EXPECT_TRUE(log.Contains("document missing"));
}

TEST(DesktopDeviceInfo, ReadsTheMachineAndTheSystem) {
  qmtest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "etc");
  std::filesystem::create_directories(dir.Path() / "dmi");
  qmtest::WriteFile(dir.Path() / "etc" / "os-release",
                    "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  qmtest::WriteFile(dir.Path() / "dmi" / "sys_vendor", "ACME\n");
  qmtest::WriteFile(dir.Path() / "dmi" / "product_name", "Laptop 7 \n");
  DesktopDeviceInfo info("1.2.3", (dir.Path() / "etc").string(), (dir.Path() / "dmi").string());
  EXPECT_EQ(info.SystemName(), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(info.DeviceName(), "ACME Laptop 7");
  EXPECT_EQ(info.AppVersion(), "1.2.3");
  // Nothing readable: the host name and the kernel, never empty.
  DesktopDeviceInfo bare("1.2.3", dir.File("none"), dir.File("none"));
  EXPECT_FALSE(bare.DeviceName().empty());
  EXPECT_NE(bare.SystemName().find("Linux"), std::string::npos);
}

}  // namespace
}  // namespace qm
