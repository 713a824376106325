// The coin shop's web payment buttons end to end, and the contact mail.
#include "pay/shop_manager.h"

#include "pay_fixture.h"
#include "platform/fakes.h"

namespace {

using qmtest::PayFixture;

class WebShop : public PayFixture {
 protected:
  void SetUp() override {
    PayFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShopRoot());
    qm::ShopManager::CloseGoldShop() = [this] { ++shopClosed_; };
    qm::SaveModel::getGoldUI = [this](int32_t v) { goldShown_ += v; };
  }
  void TearDown() override {
    qm::ShopManager::CloseGoldShop() = nullptr;
    PayFixture::TearDown();
  }
  void ShopRoot() {
    shop_ = eng::ViewTemplates::InstantiateJson(h_->World(),
                                                R"({"name":"ShopCanvas","components":[{"type":"Canvas"}],
            "children":[{"name":"Shop","template":"Prefabs/Pay/WebShop"}]})");
    ASSERT_NE(shop_, nullptr);
    h_->Frames(1);
  }
  qm::DeviceDoubles device_;
  eng::Node* shop_ = nullptr;
  int shopClosed_ = 0, goldShown_ = 0;
};

TEST_F(WebShop, ButtonsShowPriceAndCoins) {
  ASSERT_NE(qm::ShopManager::instance, nullptr);
  ASSERT_EQ(qm::ShopManager::instance->shopBtns.size(), 3u);
  EXPECT_EQ(h_->Text("Pack2/Price"), "$5");
  EXPECT_EQ(h_->Text("Pack2/Coin"), "x1200");
  ASSERT_TRUE(h_->Tap("Pack2"));
  EXPECT_TRUE(Shown("PayPanel"));
  EXPECT_EQ(h_->Text("DepositTxt"), "$5");
  EXPECT_EQ(h_->Text("DepositCoinTxt"), "1200");
}

TEST_F(WebShop, PaidOrderClosesTheShopAndCreditsOnce) {
  int32_t before = qm::SaveModel::GetPlayer().gold;
  ASSERT_TRUE(h_->Tap("Pack2"));
  ASSERT_TRUE(h_->Tap("PayButton"));
  ASSERT_TRUE(Until([&] { return PageOpen(); })) << server_->Stats();
  std::string order = LastOrderNo();
  EXPECT_NE(server_->Stats().find(R"("amount":"5")"), std::string::npos);
  server_->Control("pay?order_no=" + order);
  qm::FakeWebView::Live()->PlayPageStart(server_->BaseUrl() + "/return?order_no=" + order);
  ASSERT_TRUE(Until([&] { return shopClosed_ > 0; }));
  Play(4);
  EXPECT_EQ(shopClosed_, 1);
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before + 1200);
  EXPECT_EQ(goldShown_, 1200);
  ASSERT_EQ(device_.toast.shown.size(), 1u);
  EXPECT_EQ(device_.toast.shown[0].text, "Successful purchase 1200 coins!");
  EXPECT_FLOAT_EQ(device_.toast.shown[0].seconds, 3);
  EXPECT_EQ(device_.toast.shown[0].color, qm::kToastGreen);
}

TEST_F(WebShop, FailedOrAbandonedPaymentCreditsNothing) {
  int32_t before = qm::SaveModel::GetPlayer().gold;
  ASSERT_TRUE(h_->Tap("Pack1"));
  ASSERT_TRUE(h_->Tap("PayButton"));
  ASSERT_TRUE(Until([&] { return PageOpen(); }));
  qm::FakeWebView::Live()->PlayPageStart(server_->BaseUrl() + "/cancel");
  ASSERT_TRUE(Until([&] { return !Shown("Waiting"); }));
  Play(3);
  server_->Control("mode?create=refuse");
  ASSERT_TRUE(h_->Tap("PayButton"));
  ASSERT_TRUE(Until([&] { return Shown("DepositFail"); }));
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before);
  EXPECT_EQ(shopClosed_, 0);
  EXPECT_TRUE(device_.toast.shown.empty());
}

// Payments go only to a configured https server: the shipped settings name none (the test
// route is for development and the tests), and then the buttons say so instead of opening a
// purchase that can only fail.
TEST_F(WebShop, WithoutALiveServerTheButtonsSayPaymentsAreNotAvailable) {
  struct Case {
    const char* isTest;   // QM_PAY_IS_TEST, nullptr: the shipped file's value
    const char* realUrl;  // QM_PAY_REAL_URL, nullptr: the shipped file's value
    bool available;
  };
  std::string live = server_->BaseUrl();
  const Case cases[] = {
      {nullptr, nullptr, false},               // as shipped
      {"0", "http://pay.example.org", false},  // a live server without TLS is refused
      {"1", nullptr, true},                    // development and tests: the local server
      {"0", live.c_str(), true},               // a live server configured
  };
  for (const Case& c : cases) {
    c.isTest ? setenv("QM_PAY_IS_TEST", c.isTest, 1) : unsetenv("QM_PAY_IS_TEST");
    c.realUrl ? setenv("QM_PAY_REAL_URL", c.realUrl, 1) : unsetenv("QM_PAY_REAL_URL");
    qm::BuildSettings::Reload();
    shop_->Destroy();
    ASSERT_TRUE(Build());
    ASSERT_NO_FATAL_FAILURE(ShopRoot());
    device_.toast.shown.clear();
    EXPECT_EQ(qm::PaymentCtrl::Available(), c.available) << c.isTest;
    EXPECT_EQ(h_->Active("Shop/Unavailable"), !c.available) << c.isTest;
    for (const char* pack : {"Shop/Pack1", "Shop/Pack2", "Shop/Pack3"})
      EXPECT_EQ(h_->Active(pack), c.available) << pack << " " << c.isTest;
    if (!c.available) {
      EXPECT_EQ(h_->Text("Shop/Unavailable"), "[PayUnavailable]");
      h_->Tap("Shop/Unavailable");
      EXPECT_FALSE(Shown("PayPanel"));
      // A purchase panel opened some other way sends no order either and says why.
      ctrl_->OpenPurchasePanel(5, 1200, [] {});
      h_->Frames(1);
      ASSERT_TRUE(h_->Tap("PayButton"));
      Play(2);
      EXPECT_FALSE(Shown("Waiting"));
      ASSERT_EQ(device_.toast.shown.size(), 1u) << c.isTest;
      EXPECT_EQ(device_.toast.shown[0].text, "[PayUnavailable]");
      EXPECT_NE(server_->Stats().find(R"("orders":{})"), std::string::npos) << server_->Stats();
    } else {
      ASSERT_TRUE(h_->Tap("Shop/Pack2"));
      EXPECT_TRUE(Shown("PayPanel"));
      ASSERT_TRUE(h_->Tap("PayButton"));
      ASSERT_TRUE(Until([&] { return PageOpen(); })) << server_->Stats();
      qm::FakeWebView::Live()->PlayPageStart(server_->BaseUrl() + "/cancel");
      ASSERT_TRUE(Until([&] { return !Shown("Waiting"); }));
      EXPECT_TRUE(device_.toast.shown.empty());
    }
  }
  unsetenv("QM_PAY_REAL_URL");
}

TEST(ContactUs, MailCarriesDeviceAndVersion) {
  std::string mail = qm::ContactUs::ContactMail("help@example.org", "Pixel 7 & co", "1.2");
  EXPECT_EQ(mail,
            "mailto:help@example.org?subject=Hello%20Quillmar%201.2"
            "&body=%0D%0ADevice%3APixel%207%20%26%20co%0D%0ASystem%3A1.2%0D%0A");
}

TEST(ContactUs, ButtonOpensTheMailAndShowsTheVersion) {
  qmtest::Harness h;
  qm::DeviceDoubles device;
  device.info.appVersion = "1.2";
  device.info.deviceName = "Desk";
  setenv("QM_SUPPORT_MAIL", "help@example.org", 1);
  qm::BuildSettings::Reload();
  qm::RegisterPayComponents();
  ASSERT_NE(eng::ViewTemplates::InstantiateJson(h.World(), R"({"name":"C","components":[{"type":"Canvas"}],
                              "children":[{"name":"Contact","template":"Prefabs/Pay/ContactUs"}]})"),
            nullptr);
  h.Frames(1);
  EXPECT_EQ(h.Text("VersionTxt"), "Version 1.2");
  ASSERT_TRUE(h.Tap("ContactUsBtn"));
  ASSERT_EQ(device.opener.opened.size(), 1u);
  EXPECT_EQ(device.opener.opened[0], qm::ContactUs::ContactMail("help@example.org", "Desk", "1.2"));
  unsetenv("QM_SUPPORT_MAIL");
  qm::BuildSettings::Reload();
}

}  // namespace
