// The desktop web view's line protocol with a stand-in helper, its browser fallback, and the
// test double.
#include "platform/web_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/fakes.h"
#include "support/pay_server.h"
#include "support/test_env.h"

namespace {

std::string WriteScript(const std::string& name, const std::string& body) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
  return path;
}

TEST(DesktopWebView, ReportsPageStartsAndTheWindowClosing) {
  // Stands in for the WebKit helper: two page starts, then the window closes.
  std::string helper = WriteScript(
      "qm_fake_helper.sh", "echo \"started $1\"\necho 'noise'\necho 'started https://x/return?a=1'\n");
  qm::DesktopWebView view(helper);
  std::vector<std::string> starts;
  int closed = 0;
  view.onPageStarted = [&](const std::string& u) { starts.push_back(u); };
  view.onClosedByUser = [&] { ++closed; };
  view.Load("https://127.0.0.1/pay/1");
  view.Show();
  EXPECT_TRUE(view.UsesHelper());
  EXPECT_TRUE(qmtest::RunUntil([&] { return closed > 0; }, [&] { view.Poll(); }, 5));
  EXPECT_EQ(starts, (std::vector<std::string>{"https://127.0.0.1/pay/1", "https://x/return?a=1"}));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(view.IsOpen());
  EXPECT_EQ(qmtest::ZombieChildren(), std::vector<int>{}) << "the helper that ended was not reaped";
}

TEST(DesktopWebView, CloseEndsEvenAHelperThatIgnoresTheRequest) {
  std::string helper = WriteScript("qm_fake_helper_stubborn.sh",
                                   "trap '' TERM\necho \"started $1\"\nwhile :; do sleep 1; done\n");
  qm::DesktopWebView view(helper);
  bool started = false;
  view.onPageStarted = [&](const std::string&) { started = true; };
  view.Load("https://127.0.0.1/pay/4");
  view.Show();
  ASSERT_TRUE(qmtest::RunUntil([&] { return started; }, [&] { view.Poll(); }, 5));  // the trap is set
  view.Close();  // SIGTERM is ignored: killed after a second instead of waiting for ever
  EXPECT_FALSE(view.IsOpen());
  EXPECT_FALSE(view.UsesHelper());
  EXPECT_EQ(qmtest::ZombieChildren(), std::vector<int>{});
}

TEST(DesktopWebView, CloseEndsTheHelperWithoutReportingAClose) {
  std::string helper = WriteScript("qm_fake_helper_long.sh", "echo \"started $1\"\nexec sleep 30\n");
  qm::DesktopWebView view(helper);
  int closed = 0;
  view.onClosedByUser = [&] { ++closed; };
  view.Load("https://127.0.0.1/pay/2");
  view.Show();
  view.Close();
  view.Poll();
  EXPECT_FALSE(view.IsOpen());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(qmtest::ZombieChildren(), std::vector<int>{});
}

TEST(DesktopWebView, WithoutHelperOpensTheBrowser) {
  qm::DeviceDoubles device;
  qm::DesktopWebView view("/nonexistent/quillmar-webview");
  view.Load("https://127.0.0.1/pay/3");
  view.Show();
  EXPECT_FALSE(view.UsesHelper());
  EXPECT_EQ(device.opener.opened, (std::vector<std::string>{"https://127.0.0.1/pay/3"}));
}

TEST(FakeWebView, PlaysPageStartsAndRecords) {
  qm::FakeWebView::ResetAll();
  qm::WebViews::SetFactory([] { return std::make_unique<qm::FakeWebView>(); });
  auto view = qm::WebViews::Make();
  std::string started;
  view->onPageStarted = [&](const std::string& u) { started = u; };
  view->Load("https://a/b");
  view->Show();
  ASSERT_EQ(qm::FakeWebView::Live(), view.get());
  qm::FakeWebView::Live()->PlayPageStart("https://a/cancel");
  EXPECT_EQ(started, "https://a/cancel");
  EXPECT_TRUE(view->IsOpen());
  view->Close();
  view.reset();
  EXPECT_EQ(qm::FakeWebView::Live(), nullptr);
  ASSERT_EQ(qm::FakeWebView::Records().size(), 1u);
  EXPECT_TRUE(qm::FakeWebView::Records()[0]->closed);
  EXPECT_EQ(qm::FakeWebView::Records()[0]->url, "https://a/b");
  qm::WebViews::SetFactory({});
}

}  // namespace
