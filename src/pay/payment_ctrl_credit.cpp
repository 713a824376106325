// The card route: controller, form, capsules, expiry picker and wheels.
#include "pay/payment_ctrl_credit.h"

#include <cmath>
#include <ctime>

#include "core/build_settings.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/random.h"
#include "engine/templates.h"
#include "engine/time.h"
#include "pay/pay_view.h"
#include "pay/shop_manager.h"

namespace qm {

using payview::OnClick;
using payview::SetActive;

// ---- capsule

eng::InputField* DivovaCreditCardCapsule::inputField() {
  if (!_inputField) {
    eng::Node* first = GetNode()->Child(0);
    _inputField = first ? first->Get<eng::InputField>() : nullptr;
  }
  return _inputField;
}

void DivovaCreditCardCapsule::SetChangeValueAction(std::function<void(const std::string&)> action) {
  if (inputField() && action) inputField()->onValueChanged.Add(std::move(action));
}

// ---- wheel

eng::Node* CustomScroll::Content() const {
  auto* sv = GetNode()->Get<eng::ScrollView>();
  return sv ? sv->content : nullptr;
}

void CustomScroll::Awake() {
  if (!Content()) eng::Log::Warning("CustomScroll without scroll view content");
}

void CustomScroll::Init(int32_t theTxtAmount, int32_t theStartNum) {
  eng::Node* content = Content();
  if (!content || content->ChildCount() < 3 || theTxtAmount < 1) {
    eng::Log::Warning("CustomScroll content needs two spacers and an entry");
    return;
  }
  txtNum = theTxtAmount;
  startNum = theStartNum;
  textArray.assign(static_cast<size_t>(txtNum), nullptr);
  int e = static_cast<int>(content->ChildCount()) - 2;
  templateTxt = content->Child(1)->Get<eng::Text>();
  if (!templateTxt) {
    eng::Log::Warning("CustomScroll entry template has no text");
    return;
  }
  for (int i = e; i < txtNum; ++i) {
    eng::Node* copy = content->GetWorld().CreateNode("tmp", content);
    copy->rect = templateTxt->GetNode()->rect;
    auto* t = copy->Add<eng::Text>();
    t->CopyLook(*templateTxt);
    copy->SetSiblingIndex(i + 1);
    textArray[static_cast<size_t>(i)] = t;
  }
  for (int i = 0; i < std::min(e, txtNum); ++i)
    textArray[static_cast<size_t>(i)] = content->Child(i + 1)->Get<eng::Text>();
  // Rows top to bottom under the top spacer; the content spans both spacers.
  content->rect.sizeDelta.y = kRow * static_cast<float>(content->ChildCount());
  for (size_t k = 0; k < content->ChildCount(); ++k) {
    eng::Node* row = content->Child(k);
    row->rect.anchorMin = {0, 1};
    row->rect.anchorMax = {1, 1};
    row->rect.pivot = {0.5f, 1};
    row->rect.anchoredPosition = {0, -kRow * static_cast<float>(k)};
    row->rect.sizeDelta = {0, kRow};
  }
  for (int i = 0; i < txtNum; ++i) {
    eng::Text* t = textArray[static_cast<size_t>(i)];
    if (!t) continue;
    t->text = PaymentCtrlCredit::TimeNormal(i + startNum);
    t->color = {0, 0, 0, 128};
    t->GetNode()->SetName("tmp_" + std::to_string(i));
  }
  isInited = true;
}

void CustomScroll::SetLocation(int32_t theIndex) {
  if (!isInited) return;
  int32_t i = std::clamp(theIndex, 0, txtNum - 1);
  if (textArray[static_cast<size_t>(lastDirectIndex)])
    textArray[static_cast<size_t>(lastDirectIndex)]->color = {0, 0, 0, 128};
  directIndex = lastDirectIndex = i;
  directNum = directIndex + startNum;
  if (textArray[static_cast<size_t>(i)]) textArray[static_cast<size_t>(i)]->color = {0, 0, 0, 255};
  SetY(kRow * static_cast<float>(i));
}

void CustomScroll::Step(int32_t rows) {
  if (!isInited) return;
  slideTween.Kill();
  velocity = 0;
  int32_t target = std::clamp(IndexAt(Content()->rect.anchoredPosition.y) + rows, 0, txtNum - 1);
  SetY(kRow * static_cast<float>(target));
  movingType = 1;  // at rest on the row: the frame's snap settles it
}

float CustomScroll::Position() const {
  eng::Node* c = Content();
  return c ? c->rect.anchoredPosition.y / kRow : 0;
}

int32_t CustomScroll::IndexAt(float contentY) {
  float rows = contentY / kRow;
  auto whole = static_cast<int32_t>(rows);  // toward zero
  return whole + ((rows - static_cast<float>(whole)) > 0.5f ? 1 : 0);
}

void CustomScroll::SetY(float y) {
  if (eng::Node* c = Content()) c->rect.anchoredPosition = {0, y};
  lastY_ = y;
}

void CustomScroll::OnBeginDrag() {
  movingType = 2;
  slideTween.Kill();
}

void CustomScroll::OnEndDrag() {
  movingType = 1;
}

void CustomScroll::OnScroll() {
  // A wheel notch moves a row's worth or so; settle on the nearest row at once rather than
  // resting between rows.
  slideTween.Kill();
  velocity = 0;
  movingType = 1;
}

void CustomScroll::StartSnap() {
  movingType = 2;
  eng::Engine* engine = eng::Engine::Current();
  eng::Node* c = Content();
  if (!engine || !c) return;
  slideTween = eng::DoMove(engine->Tweens(), *c, {0, static_cast<float>(directIndex) * kRow}, 0.5f)
                   .SetEase(eng::Ease::OutBack)
                   .OnComplete([this] { movingType = 0; });
}

void CustomScroll::Update(const eng::Time& time) {
  eng::Engine* engine = eng::Engine::Current();
  eng::Node* c = Content();
  if (!engine || !c) return;
  const auto& in = engine->Input();
  if (in.PointerDownThisFrame()) {
    eng::Node* under = in.UnderPointer();
    pressHere_ = under && under->IsDescendantOf(GetNode());
  }
  bool dragging = pressHere_ && in.Dragging();
  float y = c->rect.anchoredPosition.y;
  float dt = static_cast<float>(time.UnscaledDeltaTime());
  if (dragging && !wasDragging_) OnBeginDrag();
  if (dragging && dt > 0) velocity = 0.5f * velocity + 0.5f * (y - lastY_) / dt;  // smoothed flick speed
  if (!dragging && wasDragging_) OnEndDrag();
  if (!dragging && !wasDragging_ && y != lastY_ && !slideTween.IsActive() && movingType != 1) OnScroll();
  wasDragging_ = dragging;
  if (!in.PointerHeld()) pressHere_ = false;
  if (!isInited) {
    lastY_ = y;
    return;
  }
  if (movingType == 1 && velocity != 0) {  // coasting, slowing like a flicked list
    y += velocity * dt;
    velocity *= std::pow(0.135f, dt);
    if (y <= 0 || y >= MaxY()) velocity = 0;
    y = std::clamp(y, 0.0f, MaxY());
    c->rect.anchoredPosition.y = y;
  }
  if (movingType == 1 && std::fabs(velocity) < 50) velocity = 0;
  directIndex = std::clamp(IndexAt(c->rect.anchoredPosition.y), 0, txtNum - 1);
  if (movingType == 1 && velocity == 0) StartSnap();
  directNum = directIndex + startNum;
  if (directIndex != lastDirectIndex) {
    if (auto* t = textArray[static_cast<size_t>(lastDirectIndex)]) t->color = {0, 0, 0, 128};
    if (auto* t = textArray[static_cast<size_t>(directIndex)]) t->color = {0, 0, 0, 255};
    lastDirectIndex = directIndex;
  }
  lastY_ = c->rect.anchoredPosition.y;
}

void CustomScroll::OnDisable() {
  if (!isInited) return;
  velocity = 0;
  slideTween.Kill();
  SetY(static_cast<float>(directIndex) * kRow);
  movingType = 0;
  wasDragging_ = pressHere_ = false;
}

// ---- picker

void TimePicker::Awake() {
  eng::Node* root = GetNode();
  scroll_month = payview::Get<CustomScroll>(root, "MonthWheel");
  scroll_year = payview::Get<CustomScroll>(root, "YearWheel");
  btn_close = payview::Get<eng::Button>(root, "PickerDone");
  btn_bg = payview::Get<eng::Button>(root, "PickerBg");
  std::time_t now = static_cast<std::time_t>(eng::WallClock::NowUnixSeconds());
  std::tm local{};
  localtime_r(&now, &local);
  if (scroll_month) scroll_month->Init(12, 1);
  if (scroll_year) scroll_year->Init(11, local.tm_year + 1900);
  if (scroll_month) scroll_month->SetLocation(0);
  if (scroll_year) scroll_year->SetLocation(0);
  OnClick(btn_close, [this] { CloseAction(); });
  OnClick(btn_bg, [this] { CloseAction(); });
  struct Arrow {
    const char* name;
    CustomScroll* wheel;
    int rows;
  } arrows[] = {{"MonthUp", scroll_month, -1},
                {"MonthDown", scroll_month, 1},
                {"YearUp", scroll_year, -1},
                {"YearDown", scroll_year, 1}};
  for (const auto& a : arrows)
    if (eng::Node* n = root->Find(a.name); n && a.wheel)
      OnClick(n->Get<eng::Button>(), [w = a.wheel, r = a.rows] { w->Step(r); });
}

void TimePicker::CloseAction() {
  GetNode()->SetActive(false);
  if (action_close) action_close();
}

void TimePicker::Open() {
  GetNode()->SetActive(true);
}

// ---- card form

DivovaCreditCard* DivovaCreditCard::instance = nullptr;

void DivovaCreditCard::Awake() {
  eng::Node* root = GetNode();
  capsule_firstName = payview::Get<DivovaCreditCardCapsule>(root, "FirstName");
  capsule_lastName = payview::Get<DivovaCreditCardCapsule>(root, "LastName");
  capsule_cardNum = payview::Get<DivovaCreditCardCapsule>(root, "CardNum");
  capsule_yearMonth = payview::Get<DivovaCreditCardCapsule>(root, "YearMonth");
  capsule_cvc = payview::Get<DivovaCreditCardCapsule>(root, "Cvc");
  capsule_email = payview::Get<DivovaCreditCardCapsule>(root, "Email");
  btn_pay = payview::Get<eng::Button>(root, "CardPayButton");
  btn_timePicker = payview::Get<eng::Button>(root, "ExpiryButton");
  timePicker = payview::Get<TimePicker>(root, "TimePicker");
}

void DivovaCreditCard::Start() {
  instance = this;
  if (timePicker) timePicker->SetCloseAction([this] { ExpiryPicked(); });
  if (capsule_cardNum) capsule_cardNum->SetChangeValueAction([](const std::string&) {});
  if (btn_timePicker && timePicker) btn_timePicker->onClick.Add([this] { timePicker->Open(); });
}

void DivovaCreditCard::ExpiryPicked() {
  if (!timePicker) return;
  int32_t m = timePicker->GetMonthNum();
  int32_t y = timePicker->GetYearNum();
  month = PaymentCtrlCredit::TimeNormal(m);
  year = std::to_string(y);
  if (capsule_yearMonth && capsule_yearMonth->inputField())
    capsule_yearMonth->inputField()->SetText(*month + "/" + std::to_string(y % 1000));
}

void DivovaCreditCard::Clear() {
  for (auto* c :
       {capsule_firstName, capsule_lastName, capsule_cardNum, capsule_yearMonth, capsule_cvc, capsule_email})
    if (c && c->inputField()) c->inputField()->SetText("");
  year.reset();
  month.reset();
}

void DivovaCreditCard::OnDisable() {
  Clear();
}

void DivovaCreditCard::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// ---- card controller

void PaymentCtrlCredit::Awake() {
  eng::Node* root = GetNode();
  payButton_openCredit = payview::Get<eng::Button>(root, "CardButton");
  payButton_Credit = payview::Get<eng::Button>(root, "CardPayButton");
  creditCardPanel = payview::NodeAt(root, "CreditCardPanel");
  finalCloseBtn_credit = payview::Get<eng::Button>(root, "CardCloseButton");
  SetActive(creditCardPanel, false);
}

void PaymentCtrlCredit::Start() {
  callbackUrl =
      BuildSettings::GetString("payment.cardCallbackUrl", "QM_PAY_CARD_CALLBACK_URL", "http://127.0.0.1");
}

eng::TaskScheduler& PaymentCtrlCredit::Tasks() {
  return eng::Engine::Current()->Tasks();
}

void PaymentCtrlCredit::SetBtnClick(int32_t dollarCount) {
  OnClick(payButton_openCredit, [this] { SetActive(creditCardPanel, true); });
  OnClick(payButton_Credit, [this, dollarCount] { StartRequest_credit(dollarCount); });
  OnClick(finalCloseBtn_credit, [this] { SetActive(creditCardPanel, false); });
}

void PaymentCtrlCredit::StartRequest_credit(int32_t theMoneyAmount) {
  DivovaCreditCard* form = DivovaCreditCard::instance;
  if (!PaymentCtrl::instance || !form || PaymentCtrl::instance->RefuseWithoutServer()) return;
  // No expiry yet: ask for it rather than send an order the server must refuse.
  if (!form->year || !form->month) {
    if (form->timePicker) form->timePicker->Open();
    return;
  }
  beforeRetryTime = 5;
  PaymentCtrl::instance->SetWaiting(true);
  moneyAmount = theMoneyAmount;
  Tasks().Start(WebRequest_credit(OrderId_credit()), this);
}

std::string PaymentCtrlCredit::OrderId_credit() {
  // One reading of the clock for every part, so the date and time agree across a second's edge.
  return pay::CardOrderId(eng::WallClock::NowUnixSeconds(), eng::Random::Shared(), PaymentCtrl::UserId());
}

std::string PaymentCtrlCredit::TimeNormal(int32_t theNum) {
  return (theNum <= 9 ? "0" : "") + std::to_string(theNum);
}

pay::Members PaymentCtrlCredit::CreationMembers(const std::string& theOrderId) {
  PaymentCtrl& ctrl = *PaymentCtrl::instance;
  DivovaCreditCard* f = DivovaCreditCard::instance;
  auto text = [](DivovaCreditCardCapsule* c) { return c ? c->Text() : std::string(); };
  pay::Members m = ctrl.BaseJsonFields();
  m.emplace_back("app_order_id", theOrderId);
  m.emplace_back("amount", std::to_string(moneyAmount));
  m.emplace_back("card_number", text(f ? f->capsule_cardNum : nullptr));
  m.emplace_back("country", "US");
  m.emplace_back("cvc", text(f ? f->capsule_cvc : nullptr));
  m.emplace_back("year", f && f->year ? *f->year : "");
  m.emplace_back("month", f && f->month ? *f->month : "");
  m.emplace_back("first_name", text(f ? f->capsule_firstName : nullptr));
  m.emplace_back("last_name", text(f ? f->capsule_lastName : nullptr));
  m.emplace_back("email", text(f ? f->capsule_email : nullptr));
  m.emplace_back("callback_url", callbackUrl);
  ctrl.AddSignature(m);
  return m;
}

void PaymentCtrlCredit::HidePanelsOnPaid() {
  SetActive(PaymentCtrl::instance->payPanelObj, false);
  SetActive(creditCardPanel, false);
}

// ---- registration

void RegisterPayComponents() {
  RegisterShopComponents();
  auto add = [](const char* kind, auto make) {
    eng::ComponentRegistry::Register(
        kind, [make](eng::Node& n, const eng::Props&) -> eng::Component* { return make(n); });
  };
  add("PaymentCtrl", [](eng::Node& n) { return n.Add<PaymentCtrl>(); });
  add("PaymentCtrlCredit", [](eng::Node& n) { return n.Add<PaymentCtrlCredit>(); });
  add("DivovaCreditCard", [](eng::Node& n) { return n.Add<DivovaCreditCard>(); });
  add("DivovaCreditCardCapsule", [](eng::Node& n) { return n.Add<DivovaCreditCardCapsule>(); });
  add("TimePicker", [](eng::Node& n) { return n.Add<TimePicker>(); });
  add("CustomScroll", [](eng::Node& n) { return n.Add<CustomScroll>(); });
  eng::ComponentRegistry::Register("PayText", [](eng::Node& n, const eng::Props& p) -> eng::Component* {
    auto* t = n.Add<PayText>();
    t->id = p.String("id");
    if (t->id.empty()) p.Fail("PayText needs an id");
    return t;
  });
}

}  // namespace qm
