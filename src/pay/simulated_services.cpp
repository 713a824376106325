// The simulated ad and store forms.
#include "pay/simulated_services.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "platform/device.h"
#include "ui/form_gallery.h"
#include "ui/ui_manager.h"

namespace qm {

void RealTimeTicker::Update(const eng::Time& time) {
  if (onTick) onTick(time.UnscaledDeltaTime());
}

SimulatedForm::SimulatedForm() {
  CurrentUIType().UIForms_Type = UIFormsType::Front;
  CurrentUIType().UIForms_ShowMode = UIFormsShowMode::Simple;
  CurrentUIType().UIForms_LucencyType = UIFormsLucencyType::Penetrate;
}

void SimulatedForm::Build(const std::string& name) {
  CreateAndAttachRoot(name);
}

std::string SimulatedForm::Text(const std::string& id) {
  return Device::Localization().ServiceText(id);
}

RealTimeTicker* SimulatedForm::Ticker() {
  if (!root) return nullptr;
  RealTimeTicker* t = root->Get<RealTimeTicker>();
  return t ? t : root->Add<RealTimeTicker>();
}

// ---- banner ----

std::shared_ptr<SimAdBannerUI> SimAdBannerUI::Create() {
  auto f = std::make_shared<SimAdBannerUI>();
  f->Build("SimAdBanner");
  f->SetText("Strip/Badge/Text", Text("AdLabel"));
  f->SetText("Strip/Text", Text("AdBannerText"));
  return f;
}

// ---- interstitial ----

std::shared_ptr<SimInterstitialUI> SimInterstitialUI::Create(std::function<void()> closed) {
  auto f = std::make_shared<SimInterstitialUI>();
  f->closed_ = std::move(closed);
  f->Build("SimInterstitial");
  f->SetText("Card/Badge/Text", Text("AdLabel"));
  f->SetText("Card/TitleText", Text("AdInterstitialTitle"));
  f->SetText("Card/Text", Text("AdInterstitialText"));
  SimInterstitialUI* self = f.get();
  f->AddBtnListener("Card/CloseBtn", [self] {
    if (!self->Closable()) return;
    self->Finish();
    self->Close();
  });
  if (RealTimeTicker* t = f->Ticker()) t->onTick = [self](double dt) { self->Tick(dt); };
  f->Refresh();
  return f;
}

void SimInterstitialUI::Tick(double dt) {
  if (Closable()) return;
  waited += dt;
  Refresh();
}

void SimInterstitialUI::Refresh() {
  int left = static_cast<int>(std::ceil(kCloseAfterSeconds - waited));
  SetText("Card/CloseBtn/Text", Closable() ? "\u00d7" : std::to_string(left));
  SetText("Card/WaitText", Closable() ? "" : FillIn(Text("AdWait"), std::to_string(left)));
  if (auto* ring = FindAChild<eng::Image>("Card/CloseBtn/Ring"))
    ring->color = Closable() ? eng::Color{106, 75, 216, 255} : eng::Color{185, 177, 204, 255};
}

void SimInterstitialUI::Finish() {
  AnswerOnce(closed_);
}

void SimInterstitialUI::OnDestroyRoot() {
  Finish();  // taken away without a tap (a scene change): the ad is over all the same
  UIBase::OnDestroyRoot();
}

// ---- rewarded video ----

std::shared_ptr<SimRewardedUI> SimRewardedUI::Create(std::function<void(bool)> ended) {
  auto f = std::make_shared<SimRewardedUI>();
  f->ended_ = std::move(ended);
  f->Build("SimRewarded");
  f->SetText("Card/Badge/Text", Text("VideoLabel"));
  f->SetText("Card/Screen/Title", Text("VideoTitle"));
  SimRewardedUI* self = f.get();
  f->AddBtnListener("Card/CloseBtn", [self] {
    self->Finish();
    self->Close();
  });
  if (RealTimeTicker* t = f->Ticker()) t->onTick = [self](double dt) { self->Tick(dt); };
  f->Refresh();
  return f;
}

void SimRewardedUI::Tick(double dt) {
  if (Watched()) return;
  played += dt;
  Refresh();
  int beat = static_cast<int>(played);
  if (beat != beat_ && !Watched()) {
    beat_ = beat;
    Bounce();
  }
}

void SimRewardedUI::Bounce() {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return;
  const char* pics[] = {"Card/Screen/Pic1", "Card/Screen/Pic2", "Card/Screen/Pic3"};
  if (eng::Node* pic = FindAChild(pics[beat_ % 3]))
    eng::DoPunchScale(engine->Tweens(), *pic, {0.18f, 0.18f}, 0.5f, 6, 1.0f).SetIgnoreTimeScale();
}

void SimRewardedUI::Refresh() {
  float fraction = static_cast<float>(std::min(1.0, played / kVideoSeconds));
  if (auto* fill = FindAChild<eng::Image>("Card/Bar/Fill")) fill->fillAmount = fraction;
  int left = static_cast<int>(std::ceil(kVideoSeconds - played));
  SetText("Card/WaitText", Watched() ? Text("VideoDone") : FillIn(Text("VideoWait"), std::to_string(left)));
  SetText("Card/CloseBtn/Text", Watched() ? Text("AdClose") : Text("VideoCloseEarly"));
  if (auto* button = FindAChild<eng::Image>("Card/CloseBtn/Face"))
    button->color = Watched() ? eng::Color{255, 184, 48, 255} : eng::Color{185, 177, 204, 255};
  if (auto* label = FindAChild<eng::Text>("Card/CloseBtn/Text"))
    label->color = Watched() ? eng::Color{90, 46, 0, 255} : eng::Color{255, 255, 255, 255};
}

void SimRewardedUI::Finish() {
  AnswerOnce(ended_, Watched());
}

void SimRewardedUI::OnDestroyRoot() {
  Finish();  // taken away before the player closed it: watched only if it had run to the end
  UIBase::OnDestroyRoot();
}

// ---- consent ----

std::shared_ptr<SimConsentUI> SimConsentUI::Create(std::function<void(bool)> answered) {
  auto f = std::make_shared<SimConsentUI>();
  f->answered_ = std::move(answered);
  f->Build("SimConsent");
  f->SetText("Card/Badge/Text", Text("ConsentLabel"));
  f->SetText("Card/TitleText", Text("ConsentTitle"));
  f->SetText("Card/Text", Text("ConsentText"));
  f->SetText("Card/AcceptBtn/Text", Text("ConsentAccept"));
  f->SetText("Card/RefuseBtn/Text", Text("ConsentRefuse"));
  SimConsentUI* self = f.get();
  f->AddBtnListener("Card/AcceptBtn", [self] { self->Answer(true); });
  f->AddBtnListener("Card/RefuseBtn", [self] { self->Answer(false); });
  return f;
}

void SimConsentUI::Answer(bool accepted) {
  AnswerOnce(answered_, accepted);
  Close();
}

void SimConsentUI::OnDestroyRoot() {
  // Gone without an answer (a scene change): nothing is recorded, so it is asked again next run.
  answered_ = nullptr;
  UIBase::OnDestroyRoot();
}

// ---- store ----

std::shared_ptr<SimStoreDialogUI> SimStoreDialogUI::Create(const StoreProduct& product,
                                                           std::function<void(bool)> answered) {
  auto f = std::make_shared<SimStoreDialogUI>();
  f->answered_ = std::move(answered);
  f->Build("SimStoreDialog");
  f->SetText("Card/Badge/Text", Text("StoreLabel"));
  f->SetText("Card/TitleText", Text("StoreTitle"));
  f->SetText("Card/Text", FillIn(Text("StoreText"), product.localizedTitle, product.localizedPriceString));
  f->SetText("Card/NoteText", Text("StoreNote"));
  f->SetText("Card/BuyBtn/Text", Text("StoreBuy"));
  f->SetText("Card/CancelBtn/Text", Text("StoreCancel"));
  f->SetText("Card/Coin/Value",
             product.productType == ProductType::Consumable ? std::to_string(product.value) : "AD");
  if (product.productType != ProductType::Consumable)
    if (auto* inner = f->FindAChild<eng::Image>("Card/Coin/Inner"))
      inner->color = eng::Color{255, 236, 200, 255};
  SimStoreDialogUI* self = f.get();
  f->AddBtnListener("Card/BuyBtn", [self] { self->Answer(true); });
  f->AddBtnListener("Card/CancelBtn", [self] { self->Answer(false); });
  return f;
}

void SimStoreDialogUI::Answer(bool buy) {
  AnswerOnce(answered_, buy);
  Close();
}

void SimStoreDialogUI::OnDestroyRoot() {
  // Gone without an answer: the purchase is cancelled, never left hanging.
  AnswerOnce(answered_, false);
  UIBase::OnDestroyRoot();
}

// ---- presenters ----

void SimulatedServiceViews::ShowBanner() {
  if (auto b = banner_.lock(); b && b->root && !b->root->IsDestroyed()) return;
  banner_ = SimAdBannerUI::Create();
}

void SimulatedServiceViews::HideBanner() {
  if (auto b = banner_.lock(); b && b->root) b->Close();
  banner_.reset();
}

void SimulatedServiceViews::PauseGame() {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return;
  if (paused_++ == 0) savedScale_ = engine->GetTime().TimeScale();
  engine->GetTime().SetTimeScale(0);
}

void SimulatedServiceViews::ResumeGame() {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine || paused_ == 0) return;
  if (--paused_ == 0) engine->GetTime().SetTimeScale(savedScale_);
}

void SimulatedServiceViews::ShowInterstitial(std::function<void()> closed) {
  PauseGame();
  SimInterstitialUI::Create([this, closed = std::move(closed)] {
    ResumeGame();
    if (closed) closed();
  });
}

void SimulatedServiceViews::ShowRewarded(std::function<void(bool)> ended) {
  PauseGame();
  SimRewardedUI::Create([this, ended = std::move(ended)](bool watched) {
    ResumeGame();
    if (ended) ended(watched);
  });
}

void SimulatedServiceViews::ShowConsent(std::function<void(bool)> answered) {
  SimConsentUI::Create(std::move(answered));
}

void SimulatedServiceViews::ConfirmPurchase(const StoreProduct& product, std::function<void(bool)> answered) {
  SimStoreDialogUI::Create(product, std::move(answered));
}

void RegisterSimulatedServiceSamples() {
  FormGallery::RegisterSample("SimAdBannerUI", [] { return SimAdBannerUI::Create()->root != nullptr; });
  FormGallery::RegisterSample("SimInterstitialUI",
                              [] { return SimInterstitialUI::Create({})->root != nullptr; });
  FormGallery::RegisterSample("SimRewardedUI", [] {
    auto f = SimRewardedUI::Create({});
    f->Tick(SimRewardedUI::kVideoSeconds * 0.4);  // part-way through, as a player sees it
    return f->root != nullptr;
  });
  FormGallery::RegisterSample("SimConsentUI", [] { return SimConsentUI::Create({})->root != nullptr; });
  FormGallery::RegisterSample("SimStoreDialogUI", [] {
    StoreProduct p;
    p.productName = "Coins3";
    p.value = 500;
    p.localizedTitle = "500 coins";
    p.localizedPriceString = "$2.99";
    if (auto* store = dynamic_cast<DesktopStore*>(&Device::Store()))
      if (const StoreProduct* shipped = store->Find("Coins3")) p = *shipped;
    return SimStoreDialogUI::Create(p, {})->root != nullptr;
  });
}

}  // namespace qm
