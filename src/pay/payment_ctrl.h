// The web payment: the purchase panel, signed order creation, the payment page in a web view,
// polling the order and the success action. PaymentCtrl is the PayPal route; PaymentCtrlCredit
// (on the same node) is the card route. Both share one flow of requests and answers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/tasks.h"
#include "pay/pay_protocol.h"
#include "platform/web_view.h"

namespace qm {

class PaymentCtrl;

// One route's order: its counters, order number, tasks, and the creation and query requests.
// The differences between the routes are the few switches below.
class PaymentFlow {
 public:
  virtual ~PaymentFlow() = default;

  int32_t retryTime = 0;        // queries still allowed after the page has closed
  int32_t beforeRetryTime = 0;  // creation requests still allowed for this press
  int32_t moneyAmount = 0;
  std::string payingOrderId;
  eng::TaskHandle detectPayTask, afterPayTask;

  // Task: one creation request after another (retries) until a page, a refusal or an error.
  eng::Task CreateOrder(std::string theOrderId);
  // Task: every 2 seconds, one query of payingOrderId, until stopped.
  eng::Task DetectPay();
  // Starts one query of payingOrderId in afterPayTask.
  void AfterPayRequest();
  // Task: one order query and its answer.
  eng::Task AfterPayWebRequest(std::string theOrderId);
  void AfterPaySuccess(const pay::QueryAnswer& answer, const std::string& theOrderId);
  // Task: one more query 1.5 seconds after a pending answer once the page has closed.
  eng::Task AfterPayCountdown();
  // Shows the page of a created order and installs this route's close and drop actions.
  void OpenPayPanel(const std::string& theUrl);

 protected:
  virtual PaymentCtrl& Ctrl() = 0;
  virtual eng::TaskScheduler& Tasks() = 0;
  virtual const void* TaskOwner() const = 0;
  virtual bool IsCard() const = 0;
  // The creation request's members, signed.
  virtual pay::Members CreationMembers(const std::string& theOrderId) = 0;
  virtual std::string CreationPath() const = 0;
  virtual std::string NewOrderId() = 0;
  virtual void HidePanelsOnPaid() = 0;
};

class PaymentCtrl : public eng::Component, public PaymentFlow {
 public:
  const char* Kind() const override { return "PaymentCtrl"; }
  static PaymentCtrl* instance;
  // The live controller, building the payment canvas (kept across scenes) when there is none.
  static PaymentCtrl* Ensure();
  static constexpr const char* TEMPLATE = "Prefabs/Pay/PayCanvas";
  static constexpr int kSortingUnderUi = 750;  // between the UI's front layer and its waiting panel

  // Makes the web view for every payment page (the desktop helper; tests put the double here).
  std::function<std::unique_ptr<WebView>()> webViewTemplate = &WebViews::Make;
  WebView* currentWebView = nullptr;
  eng::Button* closeBtn = nullptr;
  eng::Node* paymentPanel = nullptr;
  std::string appKey, appSecret;
  eng::Node* waitingObj = nullptr;
  eng::Button* payButton_final = nullptr;
  eng::Node* payPanelObj = nullptr;
  eng::Text* depositTxt = nullptr;
  eng::Text* depositCoinTxt = nullptr;
  eng::Text* finalCoinTxt = nullptr;
  eng::Button* finalCloseBtn = nullptr;
  eng::Node* depositFailObj = nullptr;
  eng::Button* depositFailCloseBtn = nullptr;
  std::string testUrl, realUrl;
  bool isTest = false;
  std::string thisUrl;
  int32_t shouldAddCoinNum = 0;
  std::function<void()> closeAction, closeAction_fail, paySuccessAction;

  void Awake() override;
  void Start() override;
  void Update(const eng::Time& time) override;
  void OnDestroy() override;

  // The payment server this build talks to: the local test server when the test route is on
  // (payment.isTest, or QM_PAY_IS_TEST for development and the tests), the live one otherwise.
  // Empty when that server is not configured or not an https address: no payments then.
  static std::string ServerUrl();
  static bool Available() { return !ServerUrl().empty(); }
  // Without a server an order is not sent: the player is told so (a toast) and true comes back.
  bool RefuseWithoutServer() const;

  void OpenPurchasePanel(int32_t dollarCount, int32_t coinCount, std::function<void()> afterClickAction);
  void StartRequest(int32_t theMoneyAmount, int32_t theTokenAmount);
  static int32_t GetTimeStamp();
  static std::string GetNonce();
  static std::string OrderId();
  pay::Members BaseJsonFields() const;
  void AddSignature(pay::Members& members) const;
  static std::string GetMD5Hash(const std::string& content);
  eng::Task WebRequest(std::string theOrderId) { return CreateOrder(std::move(theOrderId)); }

  // The client identity ("player_local_id"), made on first creation.
  static int32_t UserId();
  // Records that an order's coins are credited; false when it already was (this run or an
  // earlier one), so one paid order never credits twice. The claim reaches the disk with the
  // next flush, in the same write as the coins.
  static bool ClaimOrder(const std::string& orderNo);
  static constexpr const char* KEY_CREDITED = "pay_credited_orders";

  // Panels, for both routes.
  void SetWaiting(bool on);
  void ShowFail();
  void HidePaymentPanel();
  bool PaymentPanelShown() const;
  // Shows a page in a new web view; the view closes through CloseWebView.
  void ShowWebView(const std::string& url, bool activate);
  void CloseWebView();

 protected:
  PaymentCtrl& Ctrl() override { return *this; }
  eng::TaskScheduler& Tasks() override;
  const void* TaskOwner() const override { return this; }
  bool IsCard() const override { return false; }
  pay::Members CreationMembers(const std::string& theOrderId) override;
  std::string CreationPath() const override { return "/api/v1/payments/paypal"; }
  std::string NewOrderId() override { return OrderId(); }
  void HidePanelsOnPaid() override;

 private:
  std::unique_ptr<WebView> view_;
  std::vector<std::unique_ptr<WebView>>
      closedViews_;  // freed next frame: a view may be closing from its own callback
};

}  // namespace qm
