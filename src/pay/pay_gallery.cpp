// The payment panels as form gallery samples, for looking at them (quillmar --form NAME).
#include "pay/pay_gallery.h"

#include "pay/fb_statistics.h"
#include "pay/pay_view.h"
#include "pay/payment_ctrl.h"
#include "pay/payment_ctrl_credit.h"
#include "ui/form_gallery.h"

namespace qm {

namespace {
PaymentCtrl* OpenSamplePanel() {
  PaymentCtrl* pay = PaymentCtrl::Ensure();
  if (pay) pay->OpenPurchasePanel(5, 1200, {});
  return pay;
}

// The card form with sample typing (no real card).
DivovaCreditCard* OpenSampleCard() {
  PaymentCtrl* pay = OpenSamplePanel();
  auto* credit = pay ? pay->GetNode()->Get<PaymentCtrlCredit>() : nullptr;
  if (!credit || !credit->creditCardPanel) return nullptr;
  credit->creditCardPanel->SetActive(true);
  DivovaCreditCard* form = DivovaCreditCard::instance;
  if (!form) form = credit->creditCardPanel->Get<DivovaCreditCard>();
  if (!form) return nullptr;
  auto type = [](DivovaCreditCardCapsule* c, const char* s) {
    if (c && c->inputField()) c->inputField()->SetText(s);
  };
  type(form->capsule_firstName, "Ada");
  type(form->capsule_lastName, "Lovelace");
  type(form->capsule_email, "ada@example.org");
  return form;
}
}  // namespace

void RegisterPaySamples() {
  RegisterPayComponents();
  FormGallery::RegisterSample("PurchasePanel", [] { return OpenSamplePanel() != nullptr; });
  FormGallery::RegisterSample("CardForm", [] { return OpenSampleCard() != nullptr; });
  FormGallery::RegisterSample("ExpiryPicker", [] {
    DivovaCreditCard* form = OpenSampleCard();
    if (!form || !form->timePicker) return false;
    form->timePicker->Open();
    if (form->timePicker->scroll_month) form->timePicker->scroll_month->SetLocation(6);
    if (form->timePicker->scroll_year) form->timePicker->scroll_year->SetLocation(1);
    return true;
  });
  FormGallery::RegisterSample("PaymentFailed", [] {
    PaymentCtrl* pay = OpenSamplePanel();
    if (pay) pay->ShowFail();
    return pay != nullptr;
  });
  // The green toasts of a purchase, with the biggest pack's number.
  FormGallery::RegisterSample("Toast@coins", [] {
    ShowPurchaseToast(2500);
    return true;
  });
  FormGallery::RegisterSample("Toast@removeAds", [] {
    ShowRemoveAdsToast();
    return true;
  });
  FormGallery::RegisterSample("PaymentPage", [] {
    PaymentCtrl* pay = OpenSamplePanel();
    if (pay) payview::SetActive(pay->paymentPanel, true);
    return pay != nullptr;
  });
}

}  // namespace qm
