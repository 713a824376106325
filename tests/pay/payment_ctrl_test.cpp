// The web payment end to end: the real HTTPS client against the local payment server, the
// panels in the headless engine, and the web view double playing page starts.
#include "pay/payment_ctrl.h"

#include <gtest/gtest-spi.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/prefs.h"
#include "pay_fixture.h"

namespace {

using qmtest::PayFixture;

class WebPayment : public PayFixture {
 protected:
  // Opens the panel, presses pay and waits for the page (or the failure panel, which ends the
  // wait at once).
  ::testing::AssertionResult OpenPage() {
    OpenPanel();
    if (!h_->Tap("PayButton")) return ::testing::AssertionFailure() << "the pay button cannot be tapped";
    if (!Shown("Waiting")) return ::testing::AssertionFailure() << "no waiting indicator after the tap";
    if (!Until([&] { return PageOpen() || Shown("DepositFail"); }) || !PageOpen())
      return ::testing::AssertionFailure() << "the payment page did not open: " << server_->Stats();
    if (Shown("Waiting")) return ::testing::AssertionFailure() << "the waiting indicator stayed";
    if (!Shown("PayPanel")) return ::testing::AssertionFailure() << "the purchase panel went";
    return ::testing::AssertionSuccess();
  }
};

// A helper that fails stops its test at the call: nothing after it runs on a page that never
// opened (which once went on to a null web view and crashed the test binary).
TEST_F(WebPayment, APageThatNeverOpensStopsTheTestAtTheHelper) {
  server_->Control("mode?create=refuse");
  ::testing::TestPartResultArray failures;
  bool wentOn = false;
  {
    ::testing::ScopedFakeTestPartResultReporter catcher(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    [&] {
      ASSERT_TRUE(OpenPage());
      wentOn = true;
    }();
  }
  EXPECT_FALSE(wentOn);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("did not open"), std::string::npos);
}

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
  ASSERT_TRUE(OpenPage());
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
  ASSERT_TRUE(OpenPage());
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
  ASSERT_TRUE(OpenPage());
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
  ASSERT_TRUE(OpenPage());
  server_->Control("pay?order_no=" + LastOrderNo());
  ASSERT_TRUE(h_->Tap("btn_close"));
  h_->Frames(1);
  EXPECT_FALSE(Shown("PaymentPanel"));
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
  EXPECT_EQ(credited_, 1);
}

TEST_F(WebPayment, FailedOrderDropsThePage) {
  ASSERT_TRUE(OpenPage());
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
    ASSERT_TRUE(Build());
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
  ASSERT_TRUE(OpenPage());
  EXPECT_EQ(server_->Count("create"), 3);
  EXPECT_EQ(server_->Count("rejected"), 0);  // fresh nonce, time stamp and signature each time
}

TEST_F(WebPayment, BadQueryAnswersShowFailureButKeepThePage) {
  ASSERT_TRUE(OpenPage());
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
  ASSERT_TRUE(OpenPage());
  std::string order = LastOrderNo();
  server_->Control("pay?order_no=" + order);
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
  // A new run: the controller is made again and the same paid order is queried once more.
  ASSERT_TRUE(Build());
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
  ASSERT_TRUE(Build());
  EXPECT_EQ(prefs.GetInt("player_local_id"), id);
  ASSERT_TRUE(OpenPage());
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

namespace {

// Gone, or a zombie waiting for whoever adopted it.
bool ProcessGone(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  stat >> pidText >> name >> state;
  return !stat || state == "Z";
}

// However a test ends, its payment server ends with it: no server is left running, adopted by
// init, after a crashed or killed test.
TEST(PayServerProcess, EndsWithTheTestThatStartedItHoweverItEnds) {
  struct Case {
    const char* how;
    void (*end)();
  } cases[] = {
      {"abort", [] { abort(); }},
      {"killed", [] { raise(SIGKILL); }},
      {"exit without cleaning up", [] { _exit(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
      close(fds[0]);
      signal(SIGABRT, SIG_DFL);
      auto* server = new qmtest::PayServer();  // never deleted: the test dies first
      int pid = server->Ok() ? server->Pid() : -1;
      if (write(fds[1], &pid, sizeof pid) != sizeof pid) _exit(3);
      c.end();
    }
    close(fds[1]);
    int server = -1;
    ASSERT_EQ(read(fds[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    close(fds[0]);
    waitpid(test, nullptr, 0);
    ASSERT_GT(server, 0) << "the server did not start";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ProcessGone(server) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ProcessGone(server)) << "pay server " << server << " outlived its test";
    if (!ProcessGone(server)) kill(server, SIGKILL);
  }
}

}  // namespace
