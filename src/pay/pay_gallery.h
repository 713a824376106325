// Gallery samples of the payment panels: PurchasePanel, CardForm, ExpiryPicker, PaymentFailed,
// PaymentPage.
#pragma once

namespace qm {

// Also registers the payment components.
void RegisterPaySamples();

}  // namespace qm
