// The card route end to end: the form, the expiry picker and its wheels, the signed card order
// against the local server, and the card fields never logged and cleared on closing.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/prefs.h"
#include "engine/time.h"
#include "pay_fixture.h"
#include "support/test_env.h"

namespace {

using qmtest::PayFixture;

class CardPayment : public PayFixture {
 protected:
  void SetUp() override {
    PayFixture::SetUp();
    // The server checks time stamps against the real clock, so the wheel's years follow it too.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    thisYear_ = local.tm_year + 1900;
    // The preference store backed by a file, as in the game, with what the set-up put in it.
    eng::PrefStore& prefs = eng::PrefStore::Shared();
    auto values = prefs.Values();
    prefs.Open(dir_.File("prefs.json"));
    for (const auto& [key, value] : values) prefs.Set(key, value);
    prefs.Flush();
  }

  // Where the card's details could have gone: the preference file as written (its bytes, and
  // every key and value read back) and every log line. A detail counts as a whole word, so a
  // "737" inside a longer number or identity is not taken for the security code.
  void ExpectNothingOfTheCardKept() {
    ASSERT_TRUE(eng::PrefStore::Shared().FlushAndWait());
    std::vector<std::pair<std::string, std::string>> places;  // what, text
    places.emplace_back("the preference file", qmtest::ReadFile(dir_.Path() / "prefs.json"));
    eng::PrefStore disk;
    disk.Open(dir_.File("prefs.json"));
    ASSERT_FALSE(disk.Values().empty());
    for (const auto& [key, value] : disk.Values()) {
      places.emplace_back("the key " + key, key);
      if (auto* text = std::get_if<std::string>(&value)) places.emplace_back("the value of " + key, *text);
    }
    for (const auto& e : h_->Log().Entries()) places.emplace_back("the log", e.text);
    for (const char* secret : {"4111111111111111", "737", "Ada", "Lovelace"})
      for (const auto& [what, text] : places)
        EXPECT_FALSE(HasWord(text, secret)) << secret << " in " << what << ": " << text;
  }
  static bool HasWord(const std::string& text, const std::string& word) {
    auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      bool before = at > 0 && inWord(text[at - 1]);
      bool after = at + word.size() < text.size() && inWord(text[at + word.size()]);
      if (!before && !after) return true;
    }
    return false;
  }
  ::testing::AssertionResult OpenForm() {
    OpenPanel();
    if (!h_->Tap("CardButton")) return ::testing::AssertionFailure() << "the card button cannot be tapped";
    h_->Frames(1);
    form_ = qm::DivovaCreditCard::instance;
    if (!Shown("CreditCardPanel") || !form_)
      return ::testing::AssertionFailure() << "the card form did not open";
    return ::testing::AssertionSuccess();
  }
  void Type(qm::DivovaCreditCardCapsule* c, const std::string& s) { c->inputField()->SetText(s); }
  void Fill() {
    Type(form_->capsule_firstName, "Ada");
    Type(form_->capsule_lastName, "Lovelace");
    Type(form_->capsule_cardNum, "4111111111111111");
    Type(form_->capsule_cvc, "737");
    Type(form_->capsule_email, "");
  }
  // Opens the picker and picks month index m and year index y with the wheels' arrow buttons.
  ::testing::AssertionResult Pick(int m, int y) {
    if (!h_->Tap("ExpiryButton")) return ::testing::AssertionFailure() << "no expiry button";
    h_->Frames(1);
    if (!Shown("CreditCardPanel/TimePicker"))
      return ::testing::AssertionFailure() << "the picker did not open";
    for (int i = 0; i < m; ++i)
      if (!h_->Tap("MonthDown")) return ::testing::AssertionFailure() << "no month arrow";
    for (int i = 0; i < y; ++i)
      if (!h_->Tap("YearDown")) return ::testing::AssertionFailure() << "no year arrow";
    Play(1);
    if (!h_->Tap("PickerDone")) return ::testing::AssertionFailure() << "no done button";
    h_->Frames(1);
    return ::testing::AssertionSuccess();
  }
  qm::DivovaCreditCard* form_ = nullptr;
  int thisYear_ = 0;
  qmtest::TempDir dir_;
};

TEST_F(CardPayment, WheelsOfferTwelveMonthsAndElevenYears) {
  ASSERT_TRUE(OpenForm());
  ASSERT_TRUE(h_->Tap("ExpiryButton"));
  h_->Frames(1);
  auto* picker = form_->timePicker;
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(h_->Text("MonthWheel/Content/tmp_0"), "01");
  EXPECT_EQ(h_->Text("MonthWheel/Content/tmp_11"), "12");
  EXPECT_EQ(h_->Text("YearWheel/Content/tmp_0"), std::to_string(thisYear_));
  EXPECT_EQ(h_->Text("YearWheel/Content/tmp_10"), std::to_string(thisYear_ + 10));
  EXPECT_EQ(picker->GetMonthNum(), 1);
  EXPECT_EQ(picker->GetYearNum(), thisYear_);
}

TEST_F(CardPayment, PickingJulyNextYearShowsAndSendsIt) {
  ASSERT_TRUE(OpenForm());
  Fill();
  ASSERT_TRUE(Pick(6, 1));
  std::string year = std::to_string(thisYear_ + 1);
  EXPECT_EQ(form_->capsule_yearMonth->Text(), "07/" + std::to_string((thisYear_ + 1) % 1000));
  EXPECT_EQ(form_->month.value_or(""), "07");
  EXPECT_EQ(form_->year.value_or(""), year);
  ASSERT_TRUE(h_->Tap("CardPayButton"));
  ASSERT_TRUE(Until([&] { return PageOpen(); })) << server_->Stats();
  std::string stats = server_->Stats();
  EXPECT_EQ(server_->Count("create_card"), 1);
  EXPECT_EQ(server_->Count("rejected"), 0);
  EXPECT_NE(stats.find("\"year\":\"" + year + "\""), std::string::npos) << stats;
  for (const char* member : {R"("month":"07")", R"("country":"US")", R"("email":"")", R"("first_name":"Ada")",
                             R"("callback_url":"http://127.0.0.1")"})
    EXPECT_NE(stats.find(member), std::string::npos) << member << "\n" << stats;
  // Members in order, signature last.
  EXPECT_NE(stats.find(R"("order":["timestamp","nonce","app_key","app_user_id","app_order_id","amount",)"
                       R"("card_number","country","cvc","year","month","first_name","last_name","email",)"
                       R"("callback_url","signature"])"),
            std::string::npos)
      << stats;
  server_->Control("pay?order_no=" + LastOrderNo());
  ASSERT_TRUE(Until([&] { return credited_ > 0; }));
  EXPECT_FALSE(Shown("CreditCardPanel"));
  EXPECT_FALSE(Shown("PayPanel"));
  Play(3);
  EXPECT_EQ(credited_, 1);
  // Nothing of the card reached the log or the preference file, and the form forgot it.
  ASSERT_NO_FATAL_FAILURE(ExpectNothingOfTheCardKept());
  EXPECT_EQ(form_->capsule_cardNum->Text(), "");
  EXPECT_EQ(form_->capsule_cvc->Text(), "");
  EXPECT_FALSE(form_->year.has_value());
}

TEST_F(CardPayment, PayWithoutExpiryAsksForIt) {
  ASSERT_TRUE(OpenForm());
  Fill();
  ASSERT_TRUE(h_->Tap("CardPayButton"));
  Play(0.5);
  EXPECT_TRUE(Shown("CreditCardPanel/TimePicker"));
  EXPECT_FALSE(Shown("Waiting"));
  EXPECT_EQ(server_->Count("create"), 0);
}

TEST_F(CardPayment, ClosingTheFormClearsIt) {
  ASSERT_TRUE(OpenForm());
  Fill();
  ASSERT_TRUE(Pick(2, 0));
  ASSERT_TRUE(h_->Tap("CardCloseButton"));
  h_->Frames(1);
  EXPECT_FALSE(Shown("CreditCardPanel"));
  for (auto* c :
       {form_->capsule_firstName, form_->capsule_cardNum, form_->capsule_cvc, form_->capsule_yearMonth})
    EXPECT_EQ(c->Text(), "");
  EXPECT_FALSE(form_->month.has_value());
}

TEST_F(CardPayment, DeclinedCardShowsFailureAndKeepsTheForm) {
  ASSERT_TRUE(OpenForm());
  Fill();
  Type(form_->capsule_cardNum, "not a card");
  ASSERT_TRUE(Pick(0, 0));
  ASSERT_TRUE(h_->Tap("CardPayButton"));
  ASSERT_TRUE(Until([&] { return Shown("DepositFail"); }));
  EXPECT_TRUE(Shown("CreditCardPanel"));
  EXPECT_EQ(server_->Count("create_card"), 1);
  EXPECT_EQ(credited_, 0);
}

TEST_F(CardPayment, CloseButtonQueriesTheCardOrder) {
  ASSERT_TRUE(OpenForm());
  Fill();
  ASSERT_TRUE(Pick(0, 0));
  ASSERT_TRUE(h_->Tap("CardPayButton"));
  ASSERT_TRUE(Until([&] { return PageOpen(); }));
  std::string order = LastOrderNo();
  int queries = server_->Count("query");
  ASSERT_TRUE(h_->Tap("btn_close"));
  ASSERT_TRUE(Until([&] { return server_->Count("query") > queries; }));
  EXPECT_EQ(credit_->payingOrderId, order);
  EXPECT_NE(server_->Stats().find("order_no=" + order), std::string::npos);
  EXPECT_TRUE(ctrl_->payingOrderId.empty());  // the PayPal route has no order
  ASSERT_NO_FATAL_FAILURE(ExpectNothingOfTheCardKept());
}

// Wheels by drag: a flick coasts and snaps to a whole row; a release between rows settles on
// the nearest, exactly half a row rounding down.
TEST_F(CardPayment, WheelSnapsToRows) {
  ASSERT_TRUE(OpenForm());
  ASSERT_TRUE(h_->Tap("ExpiryButton"));
  h_->Frames(1);
  qm::CustomScroll* wheel = form_->timePicker->scroll_year;
  struct Case {
    float rows;
    int index;
  } cases[] = {{2.5f, 2}, {2.51f, 3}, {0.2f, 0}, {9.7f, 10}};
  for (const auto& c : cases) {
    wheel->SetLocation(0);
    h_->Frames(1);
    wheel->OnBeginDrag();
    wheel->GetNode()->Get<eng::ScrollView>()->content->rect.anchoredPosition.y =
        c.rows * qm::CustomScroll::kRow;
    h_->Frames(1);
    wheel->velocity = 0;
    wheel->OnEndDrag();
    Play(1);
    EXPECT_EQ(wheel->directIndex, c.index) << c.rows;
    EXPECT_EQ(wheel->movingType, 0) << c.rows;
    EXPECT_FLOAT_EQ(wheel->Position(), static_cast<float>(c.index)) << c.rows;
    EXPECT_EQ(wheel->directNum, thisYear_ + c.index);
  }
}

TEST_F(CardPayment, WheelFollowsRealDragAndMouseWheel) {
  ASSERT_TRUE(OpenForm());
  ASSERT_TRUE(h_->Tap("ExpiryButton"));
  h_->Frames(1);
  qm::CustomScroll* wheel = form_->timePicker->scroll_month;
  eng::Node* node = wheel->GetNode();
  h_->Engine().Layout();
  eng::RectF r = node->ScreenRect();
  auto ev = [](eng::InputEvent::Type t, float px, float py, float wheelY = 0) {
    eng::InputEvent e;
    e.type = t;
    e.x = px;
    e.y = py;
    e.wheelY = wheelY;
    return e;
  };
  float x = r.x + r.w / 2, y = r.y + r.h * 0.8f;
  float rowPx = qm::CustomScroll::kRow * node->UnitScale().y;
  // Drag up by about three rows, slowly, and let go.
  h_->Engine().Inject(ev(eng::InputEvent::Type::PointerDown, x, y));
  for (int i = 1; i <= 30; ++i) {
    h_->Engine().Inject(
        ev(eng::InputEvent::Type::PointerMove, x, y - rowPx * 3.1f * static_cast<float>(i) / 30));
    h_->Frames(1);
  }
  h_->Frames(10);  // held still: the flick speed dies down
  h_->Engine().Inject(ev(eng::InputEvent::Type::PointerUp, x, y - rowPx * 3.1f));
  Play(1.5);
  EXPECT_EQ(wheel->directIndex, 3);
  EXPECT_EQ(wheel->movingType, 0);
  EXPECT_FLOAT_EQ(wheel->Position(), 3.0f);
  // One wheel notch down moves on and settles on a whole row.
  h_->Engine().Inject(ev(eng::InputEvent::Type::PointerMove, x, y));
  h_->Engine().Inject(ev(eng::InputEvent::Type::Wheel, x, y, -2));
  Play(1.5);
  EXPECT_GT(wheel->directIndex, 3);
  EXPECT_EQ(wheel->Position(), static_cast<float>(wheel->directIndex));
}

// By keyboard: the wheels' arrow buttons take the focus, and Enter presses them.
TEST_F(CardPayment, WheelsByKeyboard) {
  ASSERT_TRUE(OpenForm());
  ASSERT_TRUE(h_->Tap("ExpiryButton"));
  h_->Frames(1);
  qm::CustomScroll* month = form_->timePicker->scroll_month;
  eng::InputEvent enter;
  enter.type = eng::InputEvent::Type::KeyEnter;
  h_->Engine().Input().SetFocused(h_->Find("MonthDown"));
  for (int i = 0; i < 2; ++i) {
    h_->Engine().Inject(enter);
    h_->Frames(1);
  }
  h_->Engine().Input().SetFocused(h_->Find("PickerDone"));
  Play(1);
  EXPECT_EQ(month->directIndex, 2);
  h_->Engine().Inject(enter);
  Play(0.2);
  EXPECT_EQ(form_->month.value_or(""), "03");
  EXPECT_FALSE(Shown("CreditCardPanel/TimePicker"));
}

}  // namespace
