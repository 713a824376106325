// The web payment end to end: the real HTTPS client against the local payment server, the
// panels in the headless engine, and the web view double playing page starts.
#include "pay/payment_ctrl.h"

#include "engine/prefs.h"
#include "pay_fixture.h"

namespace {

using qmtest::PayFixture;

class WebPayment : public PayFixture {
 protected:
  // Opens the panel, presses pay and waits for the page.
  void OpenPage() {
    OpenPanel();
    ASSERT_TRUE(h_->Tap("PayButton"));
    EXPECT_TRUE(Shown("Waiting"));
    ASSERT_TRUE(Until([&] { return PageOpen(); })) << server_->Stats();
    EXPECT_FALSE(Shown("Waiting"));
    EXPECT_TRUE(Shown("PayPanel"));
  }
};

TEST_F(WebPayment, PurchasePanelShowsPriceCoinsAndBalance) {
  qm::SaveModel::GetPlayer().gold = 250;
  OpenPanel();
  EXPECT_TRUE(Shown("PayPanel"));
  EXPECT_EQ(h_->Text("DepositTxt"), "$5");
  EXPECT_EQ(h_->Text("DepositCoinTxt"), "1000");
  EXPECT_EQ(h_->Text("FinalCoinTxt"), "1250");
  ASSERT_TRUE(h_->Tap("PayCloseButton"));
  EXPECT_FALSE(Shown("PayPanel"));
  EXPECT_EQ(server_->Count("create"), 0);
}

TEST_F(WebPayment, PaidWhileThePageIsOpen) {
  OpenPage();
  EXPECT_EQ(server_->Count("create_paypal"), 1);
  server_->Control("pay?order_no=" + LastOrderNo());
  ASSERT_TRUE(Until([&] { return credited_ > 0; })) << server_->Stats();
  EXPECT_TRUE(h_->Log().Contains(eng::LogLevel::Warning, "pay success !!"));
  EXPECT_FALSE(Shown("PayPanel"));
  EXPECT_FALSE(Shown("PaymentPanel"));
  EXPECT_TRUE(qm::FakeWebView::Records().back()->closed);
  Play(5);  // later polls and queries change nothing
  EXPECT_EQ(credited_, 1);
}

TEST_F(WebPayment, PaidThenReturnPageQueriesAtOnce) {
  OpenPage();
  server_->Control("pay?order_no=" + LastOrderNo());
  int queries = server_->Count("query");
  // Closing is immediate; the query then runs while the waiting indicator shows.
  qm::FakeWebView::Live()->PlayPageStart(server_->BaseUrl() + "/return?order_no=" + LastOrderNo());
  EXPECT_FALSE(Shown("PaymentPanel"));
  EXPECT_TRUE(Shown("Waiting"));
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
  EXPECT_EQ(server_->Count("query"), queries + 1);
  EXPECT_FALSE(Shown("Waiting"));
  Play(5);
  EXPECT_EQ(credited_, 1);
}

TEST_F(WebPayment, CancelledPageQueriesTwiceThenGivesUpQuietly) {
  OpenPage();
  int queries = server_->Count("query");
  qm::FakeWebView::Live()->PlayPageStart(server_->BaseUrl() + "/cancel?order_no=" + LastOrderNo());
  ASSERT_TRUE(Until([&] { return !Shown("Waiting"); }));
  Play(4);
  EXPECT_EQ(server_->Count("query"), queries + 2);  // at once, and once more 1.5 s later
  EXPECT_EQ(credited_, 0);
  EXPECT_FALSE(Shown("DepositFail"));
  EXPECT_TRUE(Shown("PayPanel"));
  EXPECT_TRUE(h_->Log().Contains(eng::LogLevel::Warning, "wait for more time"));
}

TEST_F(WebPayment, CloseButtonByNameClosesThePage) {
  OpenPage();
  server_->Control("pay?order_no=" + LastOrderNo());
  ASSERT_TRUE(h_->Tap("btn_close"));
  h_->Frames(1);
  EXPECT_FALSE(Shown("PaymentPanel"));
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
  EXPECT_EQ(credited_, 1);
}

TEST_F(WebPayment, FailedOrderDropsThePage) {
  OpenPage();
  server_->Control("fail?order_no=" + LastOrderNo());
  ASSERT_TRUE(Until([&] { return Shown("DepositFail"); }));
  EXPECT_FALSE(Shown("PaymentPanel"));
  EXPECT_TRUE(qm::FakeWebView::Records().back()->closed);
  EXPECT_TRUE(h_->Log().Contains(eng::LogLevel::Warning, "pay fail !!"));
  ASSERT_TRUE(h_->Tap("FailCloseButton"));
  EXPECT_FALSE(Shown("DepositFail"));
  EXPECT_EQ(credited_, 0);
}

TEST_F(WebPayment, CreationFailuresShowTheFailurePanel) {
  struct Case {
    const char* mode;
    int requests;
    const char* log;  // an error logged, or nullptr
  } cases[] = {
      {"refuse", 1, nullptr},     {"step", 5, nullptr},    {"slow", 1, "web err "}, {"drop", 1, "web err "},
      {"http500", 1, "web err "}, {"nonjson", 1, nullptr}, {"missing", 1, nullptr}, {"wrongtype", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    server_->Control("reset");
    server_->Control(std::string("mode?create=") + c.mode);
    Build();
    OpenPanel();
    ASSERT_TRUE(h_->Tap("PayButton"));
    ASSERT_TRUE(Until([&] { return Shown("DepositFail"); })) << server_->Stats();
    Play(0.5);
    EXPECT_FALSE(Shown("Waiting"));
    EXPECT_FALSE(Shown("PaymentPanel"));
    EXPECT_EQ(server_->Count("create"), c.requests);
    if (c.log) {
      EXPECT_TRUE(h_->Log().Contains(eng::LogLevel::Error, c.log));
    }
    EXPECT_TRUE(qm::FakeWebView::Records().empty());
  }
  EXPECT_EQ(credited_, 0);
}

TEST_F(WebPayment, EveryRetryIsANewSignedOrder) {
  server_->Control("mode?create=step&times=2");
  OpenPage();
  EXPECT_EQ(server_->Count("create"), 3);
  EXPECT_EQ(server_->Count("rejected"), 0);  // fresh nonce, time stamp and signature each time
}

TEST_F(WebPayment, BadQueryAnswersShowFailureButKeepThePage) {
  OpenPage();
  server_->Control("mode?query=nonjson");
  ASSERT_TRUE(Until([&] { return Shown("DepositFail"); }));
  EXPECT_TRUE(PageOpen());
  server_->Control("mode?query=wrongtype");
  server_->Control("pay?order_no=" + LastOrderNo());
  Play(3);
  EXPECT_EQ(credited_, 0);
  server_->Control("mode?query=ok");
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
}

TEST_F(WebPayment, PaidOrderCreditsOnceAcrossARestart) {
  OpenPage();
  std::string order = LastOrderNo();
  server_->Control("pay?order_no=" + order);
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
  // A new run: the controller is made again and the same paid order is queried once more.
  Build();
  ctrl_->paySuccessAction = [this] { ++credited_; };
  ctrl_->payingOrderId = order;
  ctrl_->AfterPayRequest();
  ASSERT_TRUE(Until([&] { return h_->Log().Contains(eng::LogLevel::Info, "order already credited"); }));
  EXPECT_EQ(credited_, 1);
}

TEST_F(WebPayment, IdentityIsMadeOnceAndSentInEveryRequest) {
  auto& prefs = eng::PrefStore::Shared();
  ASSERT_TRUE(prefs.HasKey("player_local_id"));
  int32_t id = prefs.GetInt("player_local_id");
  Build();
  EXPECT_EQ(prefs.GetInt("player_local_id"), id);
  OpenPage();
  EXPECT_NE(server_->Stats().find("\"app_user_id\":\"" + std::to_string(id) + "\""), std::string::npos);
  Play(2.5);  // one poll
  std::string stats = server_->Stats();
  EXPECT_NE(stats.find(
                "\"order\":[\"timestamp\",\"nonce\",\"app_key\",\"app_user_id\",\"order_no\",\"signature\"]"),
            std::string::npos)
      << stats;
}

class UntrustedServer : public PayFixture {
 protected:
  UntrustedServer() { trustServer_ = false; }
};

TEST_F(UntrustedServer, IsRefusedAndNothingIsSent) {
  OpenPanel();
  ASSERT_TRUE(h_->Tap("PayButton"));
  ASSERT_TRUE(Until([&] { return Shown("DepositFail"); }));
  EXPECT_TRUE(h_->Log().Contains(eng::LogLevel::Error, "web err "));
  EXPECT_EQ(server_->Count("create"), 0);
}

}  // namespace

namespace {

using qmtest::PayFixture;

class PaymentRace : public PayFixture {};

// A poll is in flight when the page closes and the order is paid: closing stops the poll with
// its request, and the query after closing credits the coins once.
TEST_F(PaymentRace, PollAndCloseQueryBothPaidCreditOnce) {
  server_->Control("mode?query=slow&delay=0.6");
  OpenPanel();
  ASSERT_TRUE(h_->Tap("PayButton"));
  ASSERT_TRUE(Until([&] { return PageOpen(); }));
  std::string order = LastOrderNo();
  // The first poll goes out after two seconds of game time. Each look at the server is a
  // request of its own, slow under load, so several frames run between two looks.
  ASSERT_TRUE(Until([&] {
    h_->Frames(6);
    return server_->Count("query") >= 1;
  }));  // a poll is on its way
  server_->Control("pay?order_no=" + order);
  qm::FakeWebView::Live()->PlayPageStart(server_->BaseUrl() + "/return?order_no=" + order);
  ASSERT_TRUE(Until([&] { return server_->Count("query") >= 2; }));
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
  Play(3);
  EXPECT_EQ(credited_, 1);
}

}  // namespace
