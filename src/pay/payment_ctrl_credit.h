// The card route: the card form, its expiry picker with two snapping wheels, and the card
// controller that sends the signed card order and then follows it like the PayPal route.
// Card fields leave the program only in the HTTPS request body: never logged, never stored,
// and cleared from the form when it closes.
#pragma once

#include <optional>

#include "engine/tween.h"
#include "pay/payment_ctrl.h"

namespace qm {

class TimePicker;

// Wraps one text input field: the one on the capsule's first child.
class DivovaCreditCardCapsule : public eng::Component {
 public:
  const char* Kind() const override { return "DivovaCreditCardCapsule"; }
  eng::InputField* inputField();
  void SetChangeValueAction(std::function<void(const std::string&)> action);
  std::string Text() { return inputField() ? inputField()->text : std::string(); }

 private:
  eng::InputField* _inputField = nullptr;
};

// A wheel of numbered entries in a scroll view that coasts after a flick and snaps to rows of
// 140 units. Drag, mouse wheel, its arrow buttons and Step() all move it.
class CustomScroll : public eng::Component {
 public:
  const char* Kind() const override { return "CustomScroll"; }
  static constexpr float kRow = 140;

  int32_t txtNum = 0;
  int32_t startNum = 0;
  eng::Text* templateTxt = nullptr;
  std::vector<eng::Text*> textArray;
  int32_t movingType = 0;  // 0 at rest, 1 released and coasting, 2 dragged or snapping
  int32_t directNum = 0;
  int32_t directIndex = 0;
  int32_t lastDirectIndex = 0;
  eng::TweenRef slideTween;
  bool isInited = false;
  float velocity = 0;  // content units per second, positive moves towards later entries

  void Init(int32_t theTxtAmount, int32_t theStartNum);
  void SetLocation(int32_t theIndex);
  // One row up or down, snapping (arrow buttons, keys).
  void Step(int32_t rows);
  // The content's vertical position, in rows of 140 units.
  float Position() const;
  // The entry index a position rests on: rounded, with exactly half a row rounding down.
  static int32_t IndexAt(float contentY);

  void Awake() override;
  void Update(const eng::Time& time) override;
  void OnDisable() override;

  // Input moments, also what the engine's drag and wheel map to.
  void OnBeginDrag();
  void OnEndDrag();
  void OnScroll();

 private:
  eng::Node* Content() const;
  void SetY(float y);
  void StartSnap();
  float MaxY() const { return kRow * static_cast<float>(std::max(0, txtNum - 1)); }
  bool pressHere_ = false, wasDragging_ = false;
  float lastY_ = 0;
};

class TimePicker : public eng::Component {
 public:
  const char* Kind() const override { return "TimePicker"; }
  CustomScroll* scroll_month = nullptr;
  CustomScroll* scroll_year = nullptr;
  eng::Button* btn_close = nullptr;
  eng::Button* btn_bg = nullptr;
  std::function<void()> action_close;

  void Awake() override;
  void SetCloseAction(std::function<void()> action) { action_close = std::move(action); }
  void CloseAction();
  int32_t GetMonthNum() const { return scroll_month ? scroll_month->directNum : 0; }
  int32_t GetYearNum() const { return scroll_year ? scroll_year->directNum : 0; }
  void Open();
};

class DivovaCreditCard : public eng::Component {
 public:
  const char* Kind() const override { return "DivovaCreditCard"; }
  static DivovaCreditCard* instance;
  DivovaCreditCardCapsule* capsule_firstName = nullptr;
  DivovaCreditCardCapsule* capsule_lastName = nullptr;
  DivovaCreditCardCapsule* capsule_cardNum = nullptr;
  DivovaCreditCardCapsule* capsule_yearMonth = nullptr;
  DivovaCreditCardCapsule* capsule_cvc = nullptr;
  DivovaCreditCardCapsule* capsule_email = nullptr;
  eng::Button* btn_pay = nullptr;
  eng::Button* btn_timePicker = nullptr;
  TimePicker* timePicker = nullptr;
  std::optional<std::string> year, month;  // none until the picker has been closed once

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ExpiryPicked();
  // Forgets everything typed and picked.
  void Clear();
};

class PaymentCtrlCredit : public eng::Component, public PaymentFlow {
 public:
  const char* Kind() const override { return "PaymentCtrlCredit"; }
  eng::Button* payButton_openCredit = nullptr;
  eng::Button* payButton_Credit = nullptr;
  eng::Node* creditCardPanel = nullptr;
  eng::Button* finalCloseBtn_credit = nullptr;
  std::string callbackUrl;

  void Awake() override;
  void Start() override;
  void SetBtnClick(int32_t dollarCount);
  void StartRequest_credit(int32_t theMoneyAmount);
  static std::string OrderId_credit();
  static std::string TimeNormal(int32_t theNum);
  eng::Task WebRequest_credit(std::string theOrderId) { return CreateOrder(std::move(theOrderId)); }

 protected:
  PaymentCtrl& Ctrl() override { return *PaymentCtrl::instance; }
  eng::TaskScheduler& Tasks() override;
  const void* TaskOwner() const override { return this; }
  bool IsCard() const override { return true; }
  pay::Members CreationMembers(const std::string& theOrderId) override;
  std::string CreationPath() const override { return "/api/v1/payments/credit_card"; }
  std::string NewOrderId() override { return OrderId_credit(); }
  void HidePanelsOnPaid() override;
};

// Registers the payment components for view templates.
void RegisterPayComponents();

}  // namespace qm
