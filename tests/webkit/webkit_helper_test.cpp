// The real web view: the WebKitGTK helper opens the local server's payment page on a virtual
// display, the page's Pay leads to the "return" page, and that page start reaches the game,
// closes the page there and the query that follows finds the order paid.
#include <cstdlib>

#include "pay_fixture.h"

namespace {

using qmtest::PayFixture;

// The desktop view, noting every page start the game hears from the helper.
class SpyView : public qm::DesktopWebView {
 public:
  SpyView(const std::string& helper, std::vector<std::string>& starts,
          std::function<void(const std::string&)> seen)
      : DesktopWebView(helper), starts_(starts), seen_(std::move(seen)) {}
  void Poll() override {
    auto inner = onPageStarted;
    onPageStarted = [this, inner](const std::string& url) {
      starts_.push_back(url);
      seen_(url);
      if (inner) inner(url);
    };
    DesktopWebView::Poll();
    onPageStarted = inner;
  }

 private:
  std::vector<std::string>& starts_;
  std::function<void(const std::string&)> seen_;
};

class WebKitHelper : public PayFixture {};

TEST_F(WebKitHelper, ReturnPageReachesTheGame) {
  const char* helper = std::getenv("QM_WEBVIEW_HELPER");
  ASSERT_NE(helper, nullptr);
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  setenv("QM_WEBVIEW_CA", server_->CaFile().c_str(), 1);
  std::string helperPath = helper;
  std::vector<std::string> starts;
  // Until the return page is seen the server reports the order pending, so it is the return
  // page, not a poll, that ends the page.
  server_->Control("mode?autopay=1&query=pending");
  ctrl_->webViewTemplate = [&] {
    return std::make_unique<SpyView>(helperPath, starts, [&](const std::string& url) {
      if (url.find("/return") != std::string::npos) server_->Control("mode?query=ok");
    });
  };
  OpenPanel();
  ASSERT_TRUE(h_->Tap("PayButton"));
  ASSERT_TRUE(Until([&] { return Shown("PaymentPanel"); }, 15)) << server_->Stats();
  auto* view = dynamic_cast<qm::DesktopWebView*>(ctrl_->currentWebView);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->UsesHelper());
  // WebKit starts, loads the page, the page presses Pay, the server redirects to /return.
  ASSERT_TRUE(Until([&] { return credited_ > 0; }, 90)) << server_->Stats();
  ASSERT_FALSE(starts.empty());
  EXPECT_NE(starts.front().find("/pay/"), std::string::npos) << starts.front();
  EXPECT_NE(starts.back().find("/return?order_no="), std::string::npos) << starts.back();
  EXPECT_TRUE(h_->Log().Contains(eng::LogLevel::Info, "payment page ended")) << [&] {
    std::string all;
    for (const auto& e : h_->Log().Entries()) all += e.text + "\n";
    for (const auto& s : starts) all += "start " + s + "\n";
    return all;
  }();
  EXPECT_FALSE(Shown("PaymentPanel"));
  EXPECT_EQ(ctrl_->currentWebView, nullptr);
  Play(1);
  EXPECT_EQ(credited_, 1);
  unsetenv("QM_WEBVIEW_CA");
}

}  // namespace
