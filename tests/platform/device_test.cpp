// The service registry, the desktop address opener and the machine's facts.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log.h"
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

TEST(UrlOpener, OnlyWebAndMailAddressesAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"HTTP://example.org", true},
      {"mailto:help@example.org?subject=Hi%20there&body=a b", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-x https://example.org", false},
      {"https://example.org/\nsecond", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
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
  EXPECT_FALSE(opener.Open("file:///etc/passwd"));
  opener.WaitAll();
  EXPECT_FALSE(std::filesystem::exists(dir.File("args.txt")));
  EXPECT_TRUE(log.Contains("refused to open"));
  DesktopUrlOpener missing(dir.File("no-such-opener"));
  EXPECT_FALSE(missing.Open("https://example.org"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "cannot start"));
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
