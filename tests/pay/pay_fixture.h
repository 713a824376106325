// The payment panels in the headless engine, talking HTTPS to the real local payment server,
// with the web view double in place of the helper window.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/build_settings.h"
#include "data/save_model.h"
#include "engine/templates.h"
#include "pay/payment_ctrl.h"
#include "pay/payment_ctrl_credit.h"
#include "platform/http_client.h"
#include "platform/web_view.h"
#include "support/harness.h"
#include "support/pay_server.h"

namespace qmtest {

class PayFixture : public PayServerTest {
 protected:
  void SetUp() override {
    PayServerTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("QM_PAY_IS_TEST", "1", 1);
    setenv("QM_PAY_TEST_URL", server_->BaseUrl().c_str(), 1);
    setenv("QM_HTTP_CA_FILE", trustServer_ ? server_->CaFile().c_str() : "/nonexistent-ca.pem", 1);
    setenv("QM_HTTP_TIMEOUT_SECONDS", "1.5", 1);
    qm::BuildSettings::Reload();
    qm::RegisterPayComponents();
    qm::FakeWebView::ResetAll();
    h_ = std::make_unique<Harness>();
    qm::SaveModel::Reset();
    qm::SaveModel::CreateSave();
    ASSERT_TRUE(Build());
  }
  void TearDown() override {
    h_.reset();
    qm::SaveModel::Reset();
    for (const char* v : {"QM_PAY_IS_TEST", "QM_PAY_TEST_URL", "QM_HTTP_CA_FILE", "QM_HTTP_TIMEOUT_SECONDS"})
      unsetenv(v);
    qm::BuildSettings::Reload();
  }

  // Builds the payment canvas (again, for a "restart"). Helpers say what failed through their
  // result, for the test to ASSERT on: an assertion inside a void helper only leaves the helper.
  ::testing::AssertionResult Build() {
    if (root_) root_->Destroy();
    h_->Frames(1);
    root_ = eng::ViewTemplates::Instantiate(h_->World(), "Prefabs/Pay/PayCanvas");
    ctrl_ = root_ ? root_->Get<qm::PaymentCtrl>() : nullptr;
    credit_ = root_ ? root_->Get<qm::PaymentCtrlCredit>() : nullptr;
    if (!ctrl_) return ::testing::AssertionFailure() << "the payment canvas did not build";
    ctrl_->webViewTemplate = [] { return std::make_unique<qm::FakeWebView>(); };
    h_->Frames(1);
    return ::testing::AssertionSuccess();
  }

  // Runs frames (1/60 s of game time each, a short real pause between) until done() holds.
  bool Until(const std::function<bool()>& done, double realSeconds = 10) {
    return RunUntil(
        done, [&] { h_->Frames(1); }, realSeconds);
  }
  // Runs frames for this much game time, letting answers in.
  void Play(double gameSeconds) {
    for (int i = 0; i < static_cast<int>(gameSeconds * 60); ++i) {
      h_->Frames(1);
      usleep(2000);
    }
  }
  bool Shown(const char* path) { return h_->Active(std::string("PayCanvas/") + path); }
  bool PageOpen() {
    auto* v = qm::FakeWebView::Live();
    return v && v->IsOpen() && Shown("PaymentPanel");
  }
  // Opens the purchase panel for $5 and 1000 coins; the success action counts.
  void OpenPanel() {
    ctrl_->OpenPurchasePanel(5, 1000, [this] { ++credited_; });
    h_->Frames(1);
  }
  std::string LastOrderNo() {
    // Taken from the page address the double was asked to load: https://.../pay/<order_no>
    const auto& rec = qm::FakeWebView::Records();
    if (rec.empty()) return {};
    const std::string& url = rec.back()->url;
    return url.substr(url.rfind('/') + 1);
  }

  bool trustServer_ = true;
  std::unique_ptr<Harness> h_;
  eng::Node* root_ = nullptr;
  qm::PaymentCtrl* ctrl_ = nullptr;
  qm::PaymentCtrlCredit* credit_ = nullptr;
  int credited_ = 0;
};

}  // namespace qmtest
