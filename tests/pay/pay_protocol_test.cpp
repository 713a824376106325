// The payment wire protocol: signature vectors computed outside this code, ids, nonces, query
// strings and the reading of answers; and the payment templates hold every node the code names.
#include "pay/pay_protocol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/templates.h"
#include "engine/time.h"
#include "pay/payment_ctrl_credit.h"
#include "platform/fakes.h"
#include "support/harness.h"
#include "support/test_env.h"

namespace {

using qm::pay::Members;

// Base string and digest worked out with Python's base64 and hashlib from the same members.
TEST(PayProtocol, SignatureMatchesIndependentVector) {
  Members m = {{"timestamp", "1700000000"},          {"nonce", "abc123x"},
               {"app_key", "QmDevKey0000Test"},      {"app_user_id", "1699999999"},
               {"app_order_id", "1700000000123456"}, {"amount", "5"},
               {"callback_url", "http://"}};
  const std::string secret = "QmDevSecret00000000000000000Test";
  EXPECT_EQ(qm::pay::SignatureBase(m, secret),
            "YW1vdW50NQ==&YXBwX2tleQ==UW1EZXZLZXkwMDAwVGVzdA==&YXBwX29yZGVyX2lkMTcwMDAwMDAwMDEyMzQ1Ng==&"
            "YXBwX3VzZXJfaWQ=MTY5OTk5OTk5OQ==&Y2FsbGJhY2tfdXJsaHR0cDovLw==&bm9uY2U=YWJjMTIzeA==&"
            "dGltZXN0YW1wMTcwMDAwMDAwMA==&QmDevSecret00000000000000000Test");
  qm::pay::AddSignature(m, secret);
  ASSERT_EQ(m.back().first, "signature");
  EXPECT_EQ(m.back().second, "fd170d8967360436dcb2130da0ec0506");
  EXPECT_EQ(m.size(), 8u);
}

TEST(PayProtocol, EmptyValuesGiveOnlyTheirName) {
  Members m = {{"email", ""}, {"b", "x"}, {"a", ""}};
  EXPECT_EQ(qm::pay::SignatureBase(m, "S"), "YQ==&Yg==eA==&ZW1haWw=&S");
  EXPECT_EQ(qm::pay::Signature(m, "S"), "fa19e02705a766fd329438420176e902");
}

TEST(PayProtocol, BodyAndQueryKeepOrderAndEncodeValues) {
  Members m = {{"timestamp", "1"},
               {"nonce", "n"},
               {"app_key", "k"},
               {"app_user_id", "7"},
               {"order_no", "A1&order_no=B2"},
               {"signature", "s"}};
  EXPECT_EQ(
      qm::pay::JsonBody(m),
      R"({"timestamp":"1","nonce":"n","app_key":"k","app_user_id":"7","order_no":"A1&order_no=B2","signature":"s"})");
  // An order number cannot smuggle a second member into the query.
  EXPECT_EQ(qm::pay::QueryString(m),
            "timestamp=1&nonce=n&app_key=k&app_user_id=7&order_no=A1%26order_no%3DB2&signature=s");
}

TEST(PayProtocol, TimeStampsRoundToTheNearest) {
  const int64_t epoch = eng::WallClock::kUnixEpochTicks, s = eng::WallClock::kTicksPerSecond;
  struct Case {
    int64_t ticks;
    int32_t stamp;
  } cases[] = {{epoch + 1700000000 * s, 1700000000},
               {epoch + 1700000000 * s + s / 2 - 1, 1700000000},
               {epoch + 1700000000 * s + s / 2, 1700000001}};
  for (const auto& c : cases) EXPECT_EQ(qm::pay::TimeStampFromTicks(c.ticks), c.stamp);
  EXPECT_EQ(qm::pay::UnixMillisFromTicks(epoch + 1234 * 10000 + 5000), 1235);
}

TEST(PayProtocol, NonceLengthAndAlphabet) {
  eng::Random r(42);
  std::set<size_t> lengths;
  for (int i = 0; i < 2000; ++i) {
    std::string n = qm::pay::MakeNonce(r);
    lengths.insert(n.size());
    for (char c : n) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << n;
  }
  EXPECT_EQ(*lengths.begin(), 7u);
  EXPECT_EQ(*lengths.rbegin(), 19u);
  EXPECT_EQ(lengths.size(), 13u);
}

TEST(PayProtocol, OrderIds) {
  eng::Random r(1);
  for (int i = 0; i < 100; ++i) {
    int64_t id = std::stoll(qm::pay::PaypalOrderId(1700000000000, r));
    EXPECT_GE(id, 1700000000000);
    EXPECT_LE(id, 1700000000000 + 2147483646LL);
  }
  // 5 March 2026 09:04:07 UTC.
  std::string card = qm::pay::CardOrderId(1772701447, r, 1700000000);
  ASSERT_EQ(card.size(), std::string("20260305-090407-1234567-1700000000").size()) << card;
  EXPECT_EQ(card.substr(0, 16), "20260305-090407-");
  EXPECT_EQ(card.substr(23), "-1700000000");
  int mid = std::stoi(card.substr(16, 7));
  EXPECT_GE(mid, 1000000);
  EXPECT_LE(mid, 9999998);
  EXPECT_EQ(qm::PaymentCtrlCredit::TimeNormal(7), "07");
  EXPECT_EQ(qm::PaymentCtrlCredit::TimeNormal(12), "12");
}

TEST(PayProtocol, CreationAnswers) {
  using K = qm::pay::CreateAnswer::Kind;
  struct Case {
    const char* text;
    K kind;
  } cases[] = {
      {R"({"status":1,"data":{"step":"webview","order_no":"A1","url":"https://h/p"}})", K::Webview},
      {R"({"status":"1","data":{"step":"webview","order_no":77,"url":"https://h/p"}})", K::Webview},
      {R"({"status":1,"data":{"step":"redirect"}})", K::OtherStep},
      {R"({"status":0,"msg":"no"})", K::Refused},
      {R"({"status":"2"})", K::Refused},
      {R"({"status":true})", K::Refused},
      {R"(<html>oops</html>)", K::Malformed},
      {R"([1,2])", K::Malformed},
      {R"({"data":{}})", K::Malformed},
      {R"({"status":1})", K::Malformed},
      {R"({"status":1,"data":"x"})", K::Malformed},
      {R"({"status":1,"data":{"step":5}})", K::Malformed},
      {R"({"status":1,"data":{"step":"webview"}})", K::Malformed},
      {R"({"status":1,"data":{"step":"webview","order_no":["A"],"url":7}})", K::Malformed},
      {R"({"status":1,"data":{"step":"webview","order_no":"","url":"https://h"}})", K::Malformed},
      {"", K::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(qm::pay::ParseCreateAnswer(c.text).kind, c.kind) << c.text;
  auto a = qm::pay::ParseCreateAnswer(cases[1].text);
  EXPECT_EQ(a.orderNo, "77");
  EXPECT_EQ(a.url, "https://h/p");
}

TEST(PayProtocol, QueryAnswers) {
  using K = qm::pay::QueryAnswer::Kind;
  struct Case {
    const char* text;
    K kind;
  } cases[] = {
      {R"({"status":1,"data":{"status":3}})", K::Paid},
      {R"({"status":"1","data":{"status":"3"}})", K::Paid},
      {R"({"status":1,"data":{"status":1}})", K::Pending},
      {R"({"status":1,"data":{"status":0}})", K::Pending},
      {R"({"status":1,"data":{"status":"-4"}})", K::Pending},
      {R"({"status":1,"data":{"status":2}})", K::Failed},
      {R"({"status":1,"data":{"status":"4"}})", K::Failed},
      {R"({"status":1,"data":{"status":99}})", K::Failed},
      {R"({"status":0,"data":{"status":3}})", K::Refused},
      {R"({"status":1,"data":{"status":"paid"}})", K::Malformed},
      {R"({"status":1,"data":{"status":3.0}})", K::Malformed},
      {R"({"status":1,"data":{"status":"99999999999999999999"}})", K::Malformed},
      {R"({"status":1,"data":{}})", K::Malformed},
      {R"({"status":1})", K::Malformed},
      {"Service unavailable", K::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(qm::pay::ParseQueryAnswer(c.text).kind, c.kind) << c.text;
}

TEST(CustomScroll, RestingIndexRoundsHalfDown) {
  struct Case {
    float rows;
    int32_t index;
  } cases[] = {{0, 0}, {0.5f, 0}, {0.51f, 1}, {2.5f, 2}, {2.51f, 3}, {10, 10}};
  for (const auto& c : cases) EXPECT_EQ(qm::CustomScroll::IndexAt(c.rows * 140), c.index) << c.rows;
}

}  // namespace

namespace {

// Every node the payment components look up by name is in the shipped templates: opening each
// panel once logs no missing node.
TEST(PayTemplates, EveryLookedUpNodeIsThere) {
  qmtest::Harness h;
  eng::LogCapture log;
  qm::RegisterPayComponents();
  eng::Node* pay = eng::ViewTemplates::Instantiate(h.World(), qm::PaymentCtrl::TEMPLATE);
  ASSERT_NE(pay, nullptr);
  h.Frames(1);
  auto* ctrl = pay->Get<qm::PaymentCtrl>();
  ctrl->OpenPurchasePanel(1, 1, {});
  ASSERT_TRUE(h.Tap("CardButton"));
  ASSERT_TRUE(h.Tap("ExpiryButton"));
  h.Frames(1);
  for (const char* shop : {"Prefabs/Pay/WebShop", "Prefabs/Pay/ContactUs"})
    ASSERT_NE(eng::ViewTemplates::Instantiate(h.World(), shop), nullptr) << shop;
  h.Frames(1);
  EXPECT_FALSE(log.Contains(eng::LogLevel::Warning, "payment view: missing node"));
  EXPECT_FALSE(log.Contains(eng::LogLevel::Warning, "CustomScroll"));
  EXPECT_NE(qm::DivovaCreditCard::instance, nullptr);
  EXPECT_EQ(qm::DivovaCreditCard::instance->timePicker->scroll_year->textArray.size(), 11u);
}

}  // namespace

namespace {

// Every word-table entry the payment templates name exists in every language, and the panels
// show it.
TEST(PayTemplates, EveryPanelTextIsInEveryLanguage) {
  std::vector<std::string> ids;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
    for (const auto& c : n.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "PayText") ids.push_back(c.value("id", ""));
    for (const auto& child : n.value("children", nlohmann::json::array())) walk(child);
  };
  for (const char* t : {"Pay/PayCanvas", "Pay/ContactUs"}) {
    std::ifstream f(qmtest::AssetsDir() / "Prefabs" / (std::string(t) + ".json"));
    walk(nlohmann::json::parse(f));
  }
  ASSERT_GT(ids.size(), 20u);
  for (const char* lang : {"en", "fr", "es"}) {
    std::ifstream f(qmtest::AssetsDir() / "Config" / "Localization" / (std::string(lang) + ".json"));
    auto table = nlohmann::json::parse(f);
    for (const auto& id : ids) EXPECT_TRUE(table["Services"].contains(id)) << lang << ": " << id;
  }
  qmtest::Harness h;
  qm::DeviceDoubles device;  // its word tables answer "[id]"
  qm::RegisterPayComponents();
  eng::Node* pay = eng::ViewTemplates::Instantiate(h.World(), qm::PaymentCtrl::TEMPLATE);
  ASSERT_NE(pay, nullptr);
  h.Frames(1);
  pay->Get<qm::PaymentCtrl>()->OpenPurchasePanel(1, 1, {});
  h.Frames(1);
  EXPECT_EQ(h.Text("PayPanel/Window/Title"), "[PayBuyTitle]");
  EXPECT_EQ(h.Text("PayButton/Label"), "[PayWithPaypal]");
}

}  // namespace

namespace {

// The credited orders live in the preference file: a new run that reads it back refuses to
// credit the same order again, and the claim is on disk with the coins' save.
TEST(PayCredit, ClaimSurvivesARestartThroughThePreferenceFile) {
  std::string dir = ::testing::TempDir() + "qm_pay_claim";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string file = dir + "/prefs.json";
  eng::PrefStore::ResetShared();
  eng::PrefStore::Shared().Open(file);
  EXPECT_TRUE(qm::PaymentCtrl::ClaimOrder("QM1"));
  EXPECT_FALSE(qm::PaymentCtrl::ClaimOrder("QM1"));
  eng::PrefStore::Shared().SetInt("gold_like", 5);  // the success action's own save
  ASSERT_TRUE(eng::PrefStore::Shared().FlushAndWait());
  eng::PrefStore::ResetShared();
  eng::PrefStore::Shared().Open(file);
  EXPECT_FALSE(qm::PaymentCtrl::ClaimOrder("QM1"));
  EXPECT_TRUE(qm::PaymentCtrl::ClaimOrder("QM2"));
  eng::PrefStore::ResetShared();
  std::filesystem::remove_all(dir);
}

}  // namespace
