// The PayPal route and the order flow both routes share.
#include "pay/payment_ctrl.h"

#include <algorithm>
#include <sstream>

#include "core/build_settings.h"
#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/templates.h"
#include "engine/time.h"
#include "pay/pay_view.h"
#include "pay/payment_ctrl_credit.h"
#include "platform/device.h"
#include "platform/digest.h"
#include "platform/http_client.h"
#include "ui/ui_manager.h"

namespace qm {

using payview::OnClick;
using payview::SetActive;

PaymentCtrl* PaymentCtrl::instance = nullptr;

namespace {
constexpr const char* kUserIdKey = "player_local_id";
constexpr size_t kCreditedKept = 200;  // order numbers remembered; far more than one session buys
const char* kJsonType = "Content-Type: application/json;charset=utf-8";

void ApplyHttpSettings() {
  HttpSettings s = HttpClient::Shared().Settings();
  s.caFile = BuildSettings::GetString("http.caFile", "QM_HTTP_CA_FILE", "");
  std::string timeout = BuildSettings::GetString("http.timeoutSeconds", "QM_HTTP_TIMEOUT_SECONDS", "15");
  char* end = nullptr;
  double secs = std::strtod(timeout.c_str(), &end);
  if (end != timeout.c_str() && secs > 0 && secs < 600) s.timeoutMs = static_cast<long>(secs * 1000);
  HttpClient::Shared().SetSettings(s);
}
}  // namespace

// ---- the shared flow

eng::Task PaymentFlow::CreateOrder(std::string theOrderId) {
  PaymentCtrl& ctrl = Ctrl();
  for (;;) {
    pay::Members members = CreationMembers(theOrderId);
    auto req = HttpClient::Shared().Send(
        {"POST", ctrl.thisUrl + CreationPath(), {kJsonType}, pay::JsonBody(members)});
    co_await WaitHttp(req);
    const HttpResponse& r = req->Response();
    if (r.Failed()) {
      eng::Log::Error("web err " + r.error);
      ctrl.SetWaiting(false);
      ctrl.ShowFail();
      co_return;
    }
    pay::CreateAnswer a = pay::ParseCreateAnswer(r.body);
    if (a.kind == pay::CreateAnswer::Kind::Webview) {
      payingOrderId = a.orderNo;
      OpenPayPanel(a.url);
      co_return;
    }
    if (a.kind == pay::CreateAnswer::Kind::OtherStep) {
      --beforeRetryTime;
      if (beforeRetryTime >= 1) {
        theOrderId = NewOrderId();  // every retry is a new order with new members
        continue;
      }
    }
    if (a.kind == pay::CreateAnswer::Kind::Malformed) eng::Log::Warning("pay answer unreadable");
    ctrl.SetWaiting(false);
    ctrl.ShowFail();
    co_return;
  }
}

void PaymentFlow::OpenPayPanel(const std::string& theUrl) {
  PaymentCtrl& ctrl = Ctrl();
  Tasks().Stop(detectPayTask);
  detectPayTask = Tasks().Start(DetectPay(), TaskOwner());
  ctrl.SetWaiting(false);
  SetActive(ctrl.paymentPanel, true);
  ctrl.ShowWebView(theUrl, !IsCard());
  if (!IsCard() && ctrl.closeBtn) ctrl.closeBtn->onClick.Clear();
  ctrl.closeAction = [this] {
    PaymentCtrl& c = Ctrl();
    Tasks().Stop(detectPayTask);
    detectPayTask = {};
    c.SetWaiting(true);
    c.CloseWebView();
    c.HidePaymentPanel();
    retryTime = 1;
    AfterPayRequest();
  };
  ctrl.closeAction_fail = [this] {
    PaymentCtrl& c = Ctrl();
    Tasks().Stop(detectPayTask);
    detectPayTask = {};
    c.CloseWebView();
    c.HidePaymentPanel();
  };
}

eng::Task PaymentFlow::DetectPay() {
  for (;;) {
    co_await eng::WaitSeconds(2);
    co_await AfterPayWebRequest(payingOrderId);
  }
}

void PaymentFlow::AfterPayRequest() {
  Tasks().Stop(afterPayTask);
  afterPayTask = Tasks().Start(AfterPayWebRequest(payingOrderId), TaskOwner());
}

eng::Task PaymentFlow::AfterPayWebRequest(std::string theOrderId) {
  PaymentCtrl& ctrl = Ctrl();
  pay::Members members = ctrl.BaseJsonFields();
  members.emplace_back("order_no", theOrderId);
  ctrl.AddSignature(members);
  // Values go percent-encoded, so an order number cannot add members; the signature is over
  // the values themselves.
  auto req = HttpClient::Shared().Send(
      {"GET", ctrl.thisUrl + "/api/v1/client/orders/query?" + pay::QueryString(members), {kJsonType}, ""});
  co_await WaitHttp(req);
  const HttpResponse& r = req->Response();
  if (r.Failed()) {
    if (IsCard()) {
      eng::Log::Error("web err " + r.error);
      ctrl.SetWaiting(false);
    } else {
      ctrl.SetWaiting(false);
      ctrl.ShowFail();
    }
    co_return;
  }
  AfterPaySuccess(pay::ParseQueryAnswer(r.body), theOrderId);
}

void PaymentFlow::AfterPaySuccess(const pay::QueryAnswer& answer, const std::string& theOrderId) {
  PaymentCtrl& ctrl = Ctrl();
  using K = pay::QueryAnswer::Kind;
  switch (answer.kind) {
    case K::Refused:
    case K::Malformed:
      if (answer.kind == K::Malformed) eng::Log::Warning("pay answer unreadable");
      ctrl.SetWaiting(false);
      ctrl.ShowFail();
      if (!IsCard()) eng::Log::Warning("pay fail !!");
      break;
    case K::Paid:
      eng::Log::Warning("pay success !!");
      ctrl.SetWaiting(false);
      ctrl.HidePaymentPanel();
      // The poll and the query after closing may both see the order paid: credit it once.
      if (PaymentCtrl::ClaimOrder(theOrderId)) {
        if (ctrl.paySuccessAction) ctrl.paySuccessAction();
        eng::PrefStore::Shared().Flush();
      } else {
        eng::Log::Info("order already credited");
      }
      HidePanelsOnPaid();
      Tasks().Stop(detectPayTask);
      detectPayTask = {};
      ctrl.CloseWebView();
      break;
    case K::Pending:
      eng::Log::Warning("wait for more time");
      if (!ctrl.PaymentPanelShown()) Tasks().Start(AfterPayCountdown(), TaskOwner());
      break;
    case K::Failed:
      ctrl.SetWaiting(false);
      ctrl.ShowFail();
      if (!IsCard()) eng::Log::Warning("pay fail !!");
      if (ctrl.closeAction_fail) ctrl.closeAction_fail();
      if (IsCard()) eng::Log::Warning("pay fail !!");
      break;
  }
}

eng::Task PaymentFlow::AfterPayCountdown() {
  if (retryTime <= 0) {
    Ctrl().SetWaiting(false);
    co_return;
  }
  --retryTime;
  co_await eng::WaitSeconds(1.5);
  AfterPayRequest();
}

// ---- the PayPal controller

PaymentCtrl* PaymentCtrl::Ensure() {
  if (instance) return instance;
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return nullptr;
  RegisterPayComponents();
  // Over every pop-up (the coin shop is one), under the waiting panel and the input blocker.
  eng::Node* front = UIManager::HasInstance() ? UIManager::GetInstance()->_CanTransformFront : nullptr;
  eng::Node* root = eng::ViewTemplates::Instantiate(engine->GetWorld(), TEMPLATE, front);
  if (!root) {
    eng::Log::Error("payment canvas missing");
    return nullptr;
  }
  if (front) {
    if (auto* canvas = root->Get<eng::Canvas>()) {
      canvas->overrideSorting = true;
      canvas->sortingOrder = kSortingUnderUi;
    }
  } else {
    root->SetPersistent(true);
  }
  return instance;
}

void PaymentCtrl::Awake() {
  instance = this;
  eng::Node* root = GetNode();
  payPanelObj = payview::NodeAt(root, "PayPanel");
  depositFailObj = payview::NodeAt(root, "DepositFail");
  paymentPanel = payview::NodeAt(root, "PaymentPanel");
  waitingObj = payview::NodeAt(root, "Waiting");
  closeBtn = payview::Get<eng::Button>(root, "btn_close");
  payButton_final = payview::Get<eng::Button>(root, "PayButton");
  depositTxt = payview::Get<eng::Text>(root, "DepositTxt");
  depositCoinTxt = payview::Get<eng::Text>(root, "DepositCoinTxt");
  finalCoinTxt = payview::Get<eng::Text>(root, "FinalCoinTxt");
  finalCloseBtn = payview::Get<eng::Button>(root, "PayCloseButton");
  depositFailCloseBtn = payview::Get<eng::Button>(root, "FailCloseButton");
  for (eng::Node* n : {payPanelObj, depositFailObj}) {
    if (!n) continue;
    n->rect.anchoredPosition = {0, 0};
    n->SetActive(false);
  }
  SetActive(paymentPanel, false);
  SetActive(waitingObj, false);
  UserId();
}

void PaymentCtrl::Start() {
  appKey = BuildSettings::GetString("payment.appKey", "QM_PAY_APP_KEY");
  appSecret = BuildSettings::GetString("payment.appSecret", "QM_PAY_APP_SECRET");
  testUrl = BuildSettings::GetString("payment.testUrl", "QM_PAY_TEST_URL");
  realUrl = BuildSettings::GetString("payment.realUrl", "QM_PAY_REAL_URL");
  isTest = BuildSettings::GetBool("payment.isTest", "QM_PAY_IS_TEST", false);
  ApplyHttpSettings();
  thisUrl = ServerUrl();
  OnClick(finalCloseBtn, [this] { SetActive(payPanelObj, false); });
  OnClick(depositFailCloseBtn, [this] { SetActive(depositFailObj, false); });
}

void PaymentCtrl::Update(const eng::Time&) {
  closedViews_.clear();
  if (view_) view_->Poll();
  eng::Engine* engine = eng::Engine::Current();
  if (!engine || !engine->Input().PointerUpThisFrame()) return;
  // The payment page's close control works by its name, whatever else it is bound to.
  auto hits = engine->RaycastAll(engine->Input().PointerPosition());
  if (!hits.empty() && hits.front()->Name() == "btn_close" && closeAction && PaymentPanelShown())
    closeAction();
}

void PaymentCtrl::OnDestroy() {
  CloseWebView();
  if (instance == this) instance = nullptr;
}

eng::TaskScheduler& PaymentCtrl::Tasks() {
  return eng::Engine::Current()->Tasks();
}

void PaymentCtrl::OpenPurchasePanel(int32_t dollarCount, int32_t coinCount,
                                    std::function<void()> afterClickAction) {
  SetActive(payPanelObj, true);
  payview::SetText(depositTxt, payview::DollarText(dollarCount));
  shouldAddCoinNum = coinCount;
  payview::SetText(depositCoinTxt, std::to_string(shouldAddCoinNum));
  int64_t after = static_cast<int64_t>(SaveModel::player ? SaveModel::player->gold : 0) + coinCount;
  payview::SetText(finalCoinTxt, std::to_string(after));
  OnClick(payButton_final, [this, dollarCount] { StartRequest(dollarCount, shouldAddCoinNum); });
  paySuccessAction = std::move(afterClickAction);
  if (auto* credit = GetNode()->Get<PaymentCtrlCredit>()) credit->SetBtnClick(dollarCount);
}

std::string PaymentCtrl::ServerUrl() {
  bool test = BuildSettings::GetBool("payment.isTest", "QM_PAY_IS_TEST", false);
  std::string url = test ? BuildSettings::GetString("payment.testUrl", "QM_PAY_TEST_URL")
                         : BuildSettings::GetString("payment.realUrl", "QM_PAY_REAL_URL");
  if (url.rfind("https://", 0) == 0 && url.size() > 8) return url;
  if (!url.empty()) eng::Log::Warning("payment server address is not https: no payments");
  return "";
}

bool PaymentCtrl::RefuseWithoutServer() const {
  if (!thisUrl.empty()) return false;
  eng::Log::Info("no payment server configured: order not sent");
  Device::Toast().Show(Device::Localization().ServiceText("PayUnavailable"), 2, kToastGreen);
  return true;
}

void PaymentCtrl::StartRequest(int32_t theMoneyAmount, int32_t /*theTokenAmount*/) {
  if (RefuseWithoutServer()) return;
  beforeRetryTime = 5;
  SetWaiting(true);
  moneyAmount = theMoneyAmount;
  Tasks().Start(WebRequest(OrderId()), this);
}

int32_t PaymentCtrl::GetTimeStamp() {
  return pay::TimeStampFromTicks(eng::WallClock::NowTicks());
}

std::string PaymentCtrl::GetNonce() {
  return pay::MakeNonce(eng::Random::Shared());
}

std::string PaymentCtrl::OrderId() {
  return pay::PaypalOrderId(pay::UnixMillisFromTicks(eng::WallClock::NowTicks()), eng::Random::Shared());
}

pay::Members PaymentCtrl::BaseJsonFields() const {
  return {{"timestamp", std::to_string(GetTimeStamp())},
          {"nonce", GetNonce()},
          {"app_key", appKey},
          {"app_user_id", std::to_string(UserId())}};
}

void PaymentCtrl::AddSignature(pay::Members& members) const {
  pay::AddSignature(members, appSecret);
}

std::string PaymentCtrl::GetMD5Hash(const std::string& content) {
  return Md5Hex(content);
}

pay::Members PaymentCtrl::CreationMembers(const std::string& theOrderId) {
  pay::Members m = BaseJsonFields();
  m.emplace_back("app_order_id", theOrderId);
  m.emplace_back("amount", std::to_string(moneyAmount));
  m.emplace_back("callback_url", "http://");
  AddSignature(m);
  return m;
}

void PaymentCtrl::HidePanelsOnPaid() {
  SetActive(payPanelObj, false);
}

int32_t PaymentCtrl::UserId() {
  auto& prefs = eng::PrefStore::Shared();
  if (!prefs.HasKey(kUserIdKey)) {
    prefs.SetInt(kUserIdKey, GetTimeStamp());
    prefs.Flush();
  }
  return prefs.GetInt(kUserIdKey);
}

bool PaymentCtrl::ClaimOrder(const std::string& orderNo) {
  auto& prefs = eng::PrefStore::Shared();
  std::vector<std::string> done;
  std::istringstream in(prefs.GetString(KEY_CREDITED));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) done.push_back(line);
  if (std::find(done.begin(), done.end(), orderNo) != done.end()) return false;
  done.push_back(orderNo);
  if (done.size() > kCreditedKept) done.erase(done.begin(), done.end() - kCreditedKept);
  std::string out;
  for (const auto& d : done) out += d + "\n";
  // Not flushed here: the success action's own save (the gold) writes the claim in the same
  // file write, and AfterPaySuccess flushes after it for actions that save nothing.
  prefs.SetString(KEY_CREDITED, out);
  return true;
}

void PaymentCtrl::SetWaiting(bool on) {
  SetActive(waitingObj, on);
}
void PaymentCtrl::ShowFail() {
  SetActive(depositFailObj, true);
}
void PaymentCtrl::HidePaymentPanel() {
  SetActive(paymentPanel, false);
}
bool PaymentCtrl::PaymentPanelShown() const {
  return paymentPanel && paymentPanel->ActiveSelf();
}

void PaymentCtrl::ShowWebView(const std::string& url, bool /*activate*/) {
  CloseWebView();
  view_ = webViewTemplate ? webViewTemplate() : nullptr;
  currentWebView = view_.get();
  if (!view_) return;
  view_->onPageStarted = [this](const std::string& address) {
    if ((address.find("cancel") != std::string::npos || address.find("return") != std::string::npos) &&
        closeAction) {
      eng::Log::Info("payment page ended");
      closeAction();
    }
  };
  // The player closing the page's own window ends the page like the close button.
  view_->onClosedByUser = [this] {
    if (closeAction) closeAction();
  };
  view_->Load(url);
  view_->Show();
}

void PaymentCtrl::CloseWebView() {
  currentWebView = nullptr;
  if (!view_) return;
  // Its handlers stay: this may run from inside one of them.
  view_->Close();
  closedViews_.push_back(std::move(view_));
}

}  // namespace qm
