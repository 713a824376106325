// The HTTPS client against the real local payment server: answers, error statuses, trust,
// timeouts and dropped connections, all driven by pumping from the calling thread.
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include "engine/tasks.h"
#include "engine/time.h"
#include "support/pay_server.h"

namespace {

using qm::HttpClient;
using qm::HttpSettings;

class HttpClientTest : public qmtest::PayServerTest {
 protected:
  void SetUp() override {
    PayServerTest::SetUp();
    if (HasFatalFailure()) return;
    HttpSettings s;
    s.caFile = server_->CaFile();
    s.timeoutMs = 1500;
    client_.SetSettings(s);
  }
  qm::HttpResponse Fetch(const qm::HttpRequestSpec& spec) {
    auto req = client_.Send(spec);
    EXPECT_TRUE(qmtest::RunUntil([&] { return req->Done(); }, [&] { client_.Pump(); }, 10));
    return req->Response();
  }
  HttpClient client_;
};

TEST_F(HttpClientTest, GetAndPostAnswers) {
  auto r = Fetch({"GET", server_->BaseUrl() + "/_test/stats", {}, ""});
  EXPECT_FALSE(r.Failed()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("\"counts\""), std::string::npos);

  // A POST reaches the server with its body and headers; a body that is no JSON is refused.
  r = Fetch({"POST",
             server_->BaseUrl() + "/api/v1/payments/paypal",
             {"Content-Type: application/json;charset=utf-8"},
             "not json"});
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("\"status\":0"), std::string::npos) << r.body;
  EXPECT_EQ(server_->Count("create"), 1);
  EXPECT_NE(server_->Stats().find("application/json;charset=utf-8"), std::string::npos);
}

TEST_F(HttpClientTest, FailuresAreReportedNotHung) {
  struct Case {
    const char* mode;  // server switch for creation answers
    bool networkError;
    long status;
  } cases[] = {
      {"http500", false, 500}, {"drop", true, 0}, {"slow", true, 0},  // 3 s answer against a 1.5 s timeout
  };
  for (const auto& c : cases) {
    server_->Control(std::string("mode?create=") + c.mode);
    auto r = Fetch({"POST", server_->BaseUrl() + "/api/v1/payments/paypal", {}, "{}"});
    EXPECT_TRUE(r.Failed()) << c.mode;
    EXPECT_EQ(r.networkError, c.networkError) << c.mode;
    EXPECT_EQ(r.status, c.status) << c.mode;
    EXPECT_FALSE(r.error.empty()) << c.mode;
  }
  auto r = Fetch({"GET", server_->BaseUrl() + "/nothing-here", {}, ""});
  EXPECT_EQ(r.status, 404);
  EXPECT_TRUE(r.Failed());
}

// The local server answers what it cannot read with a refusal or an error status, never by
// dropping the connection (which a client sees as a network failure).
TEST_F(HttpClientTest, ServerAnswersUnreadableMembersAndSwitches) {
  const std::string huge(400, '9');  // a whole number too large to compare with the clock
  struct Case {
    std::string pathAndQuery;
    long status;
    const char* body;
  } cases[] = {
      {"/api/v1/client/orders/query?timestamp=" + huge +
           "&nonce=n1&app_key=QmDevKey0000Test&app_user_id=1&order_no=1&signature=s",
       200, R"("msg":"bad timestamp")"},
      {"/api/v1/client/orders/query?timestamp=soon&nonce=n2&app_key=QmDevKey0000Test&app_user_id=1"
       "&order_no=1&signature=s",
       200, R"("msg":"bad timestamp")"},
      {"/_test/mode?create=slow&times=twice", 400, R"("status":0)"},
      {"/_test/mode?create=slow&delay=long", 400, R"("status":0)"},
  };
  for (const auto& c : cases) {
    auto r = Fetch({"GET", server_->BaseUrl() + c.pathAndQuery, {}, ""});
    EXPECT_FALSE(r.networkError) << c.pathAndQuery << ": " << r.error;
    EXPECT_EQ(r.status, c.status) << c.pathAndQuery;
    EXPECT_NE(r.body.find(c.body), std::string::npos) << c.pathAndQuery << ": " << r.body;
  }
  // A refused switch changed nothing: creation still answers at once.
  auto r = Fetch({"POST", server_->BaseUrl() + "/api/v1/payments/paypal", {}, "{}"});
  EXPECT_EQ(r.status, 200) << r.error;
}

TEST_F(HttpClientTest, UntrustedServerAndPlainHttpSendNothing) {
  HttpClient noTrust;  // system trust only: the throwaway certificate is unknown
  auto req = noTrust.Send({"POST", server_->BaseUrl() + "/api/v1/payments/paypal", {}, "{}"});
  ASSERT_TRUE(qmtest::RunUntil([&] { return req->Done(); }, [&] { noTrust.Pump(); }));
  EXPECT_TRUE(req->Response().networkError);
  auto plain = Fetch({"GET", "http://127.0.0.1:" + std::to_string(server_->Port()) + "/_test/stats", {}, ""});
  EXPECT_TRUE(plain.networkError);
  EXPECT_EQ(server_->Count("create"), 0);
}

TEST_F(HttpClientTest, TaskResumesWhenAnswerArrives) {
  eng::TaskScheduler tasks;
  eng::Time time;
  std::string body;
  auto routine = [&]() -> eng::Task {
    auto req = client_.Send({"GET", server_->BaseUrl() + "/_test/stats", {}, ""});
    co_await qm::WaitHttp(req, client_);
    body = req->Response().body;
  };
  tasks.Start(routine());
  EXPECT_TRUE(qmtest::RunUntil([&] { return !body.empty(); }, [&] { tasks.Update(time); }));
  EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST_F(HttpClientTest, DroppingARequestCancelsIt) {
  server_->Control("mode?create=slow");
  {
    auto req = client_.Send({"POST", server_->BaseUrl() + "/api/v1/payments/paypal", {}, "{}"});
    client_.Pump();
    EXPECT_EQ(client_.InFlight(), 1u);
  }
  EXPECT_EQ(client_.InFlight(), 0u);
}

TEST(UrlEncode, OnlyUnreservedStayAsTheyAre) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"1&order_no=2", "1%26order_no%3D2"},
      {"x+y/z?#", "x%2By%2Fz%3F%23"},
      {"\xc3\xa9", "%C3%A9"},
  };
  for (const auto& c : cases) EXPECT_EQ(qm::UrlEncode(c.in), c.out) << c.in;
}

}  // namespace
