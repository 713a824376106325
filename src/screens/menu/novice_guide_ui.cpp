// Tutorial, its step animation, the props page and the confirm dialog.
#include "screens/menu/novice_guide_ui.h"

#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/templates.h"
#include "platform/device.h"
#include "screens/level/game_ui.h"
#include "screens/menu/menu_links.h"
#include "screens/menu/menu_words.h"
#include "ui/view_utils.h"

namespace qm {

// ---- NoviceGuideUI -------------------------------------------------------------------------

std::shared_ptr<NoviceGuideUI> NoviceGuideUI::Create() {
  auto form = std::make_shared<NoviceGuideUI>();
  form->Init();
  return form;
}

std::shared_ptr<NoviceGuideUI> NoviceGuideUI::Replay() {
  auto form = std::make_shared<NoviceGuideUI>();
  form->replay = true;
  form->Init();
  return form;
}

void NoviceGuideUI::Init() {
  Redisplay();
}

void NoviceGuideUI::Redisplay() {
  CreateAndAttachRoot("NoviceGuide");
  Attach();
}

void NoviceGuideUI::Attach() {
  if (!root) return;
  ani = root->Get<eng::Animator>();
  // The tutorial's own English texts; the word tables carry them for the other languages.
  bool english = Device::Localization().Current() == Language::en;
  SetText("Title", english ? "HOW TO PLAY ?" : Device::Text(TextKey::GuideUI_Title));
  SetText("ErrTipLabel", english ? "The connection 3 or more inflection poins is not allowed."
                                 : Device::Text(TextKey::GuideUI_ErrTipLabel));
  SetText("TipLabel", english ? "Click to match the same block." : Device::Text(TextKey::GuideUI_TipLabel));
  for (const char* tile :
       {"Step1/Item2", "Step1/Item3", "Step2/Item1", "Step2/Item4", "Step3/Item2", "Step3/Item3"})
    AddBtnListener(tile, [this] { OnClickStepBtn(); });
  AddBtnListener("OKBtn", [this] { OnClickOKBtn(); });
  SetText("OKBtn/Text", Device::Text(TextKey::MainUI_PlayBtn_id));
  // Seen from the moment it shows, whether or not the player reaches the end.
  if (replay) return;
  SaveModel::GetPlayer().guide = true;
  SaveModel::ForceStorageSave();
}

void NoviceGuideUI::OnClickStepBtn() {
  state += 1;
  if (ani) ani->SetInteger("State", state);
}

void NoviceGuideUI::OnClickOKBtn() {
  if (MenuLinks::Get().openLevel)
    MenuLinks::Get().openLevel();
  else
    eng::Log::Warning("tutorial: no level-play form to open");
}

void NoviceGuideUI::OnDestroyRoot() {
  ani = nullptr;
  UIBase::OnDestroyRoot();
}

// ---- GuideSteps ----------------------------------------------------------------------------

namespace {
eng::Node* StepNode(eng::Node* root, int step) {
  return root ? root->Find("Step" + std::to_string(step)) : nullptr;
}
}  // namespace

std::vector<std::string> GuideSteps::TappableTiles(int step) const {
  switch (step) {
    case 1:
      return {"Item2", "Item3"};
    case 2:
      return {"Item1", "Item4"};
    case 3:
      return {"Item2", "Item3"};
    default:
      return {};
  }
}

void GuideSteps::Start() {
  animator_ = GetNode()->Get<eng::Animator>();
  if (!animator_) {
    eng::Log::Warning("GuideSteps: no Animator beside it");
    return;
  }
  listener_ = animator_->onParameterChanged.Add([this](const std::string& name, int value) {
    if (name == "State") OnState(value);
  });
  ShowStep(1);
}

void GuideSteps::OnDestroy() {
  if (animator_ && listener_) animator_->onParameterChanged.Remove(listener_);
  animator_ = nullptr;
  if (auto* engine = eng::Engine::Current();
      engine && engine->Input().FocusScope() && engine->Input().FocusScope()->IsDescendantOf(GetNode()))
    engine->Input().SetFocusScope(nullptr);
}

void GuideSteps::ShowStep(int step) {
  step_ = step;
  eng::Node* root = GetNode();
  for (int s = 1; s <= kSteps; ++s)
    if (eng::Node* n = StepNode(root, s)) n->SetActive(s == step);
  // While a step waits for one of its tiles the keyboard stays on them: an arrow key cannot
  // slip to "Play" and Enter cannot leave the tutorial by accident. The last step frees it.
  if (auto* engine = eng::Engine::Current())
    engine->Input().SetFocusScope(step < kSteps ? StepNode(root, step) : nullptr);
  ViewUtils::SetText(root, "Board/StepCaption", MenuWord("GuideStep" + std::to_string(step)));
  ViewUtils::SetActive(root, "ErrTipLabel", step == kSteps);
  // The pointing hand sits on the next tile to tap.
  if (eng::Node* hand = root->Find("Board/Hand")) {
    auto tiles = TappableTiles(step);
    eng::Node* target = tiles.empty() ? nullptr : StepNode(root, step)->Find(tiles[0]);
    hand->SetActive(target != nullptr);
    if (target)
      hand->rect.anchoredPosition = {
          target->rect.anchoredPosition.x + 50,
          target->rect.anchoredPosition.y + StepNode(root, step)->rect.anchoredPosition.y - 70};
  }
  for (int d = 0; d < kSteps; ++d)
    if (eng::Node* dot = root->Find("Progress/Dot" + std::to_string(d)))
      if (auto* img = dot->Get<eng::Image>())
        img->color = d < step ? eng::Color{255, 214, 84, 255} : eng::Color{255, 255, 255, 85};
}

void GuideSteps::OnState(int state) {
  int step = (state + 1) / 2;  // the step a tap at this state belongs to
  if (step < 1 || step >= kSteps) return;
  eng::Node* stepNode = StepNode(GetNode(), step);
  if (!stepNode) return;
  if (step != step_) ShowStep(step);
  auto tiles = TappableTiles(step);
  if (state % 2 == 1) {
    // The first pick: the tile lights up and the hand moves to its partner.
    if (eng::Node* sel = stepNode->Find(tiles[0] + "/Select")) sel->SetActive(true);
    if (eng::Node* hand = GetNode()->Find("Board/Hand")) {
      eng::Node* other = stepNode->Find(tiles[1]);
      hand->rect.anchoredPosition = {other->rect.anchoredPosition.x + 50,
                                     other->rect.anchoredPosition.y + stepNode->rect.anchoredPosition.y - 70};
    }
    return;
  }
  if (auto* engine = eng::Engine::Current()) task_ = engine->Tasks().Start(Advance(step), this);
}

eng::Task GuideSteps::Advance(int step) {
  eng::Node* stepNode = StepNode(GetNode(), step);
  auto tiles = TappableTiles(step);
  eng::Engine* engine = eng::Engine::Current();
  if (eng::Node* sel = stepNode->Find(tiles[1] + "/Select")) sel->SetActive(true);
  if (eng::Node* hand = GetNode()->Find("Board/Hand")) hand->SetActive(false);
  if (eng::Node* path = stepNode->Find("Path")) path->SetActive(true);
  co_await eng::WaitSeconds(0.45);
  for (const std::string& t : tiles)
    if (eng::Node* tile = stepNode->Find(t)) eng::DoScale(engine->Tweens(), *tile, 0.0f, 0.3f);
  co_await eng::WaitSeconds(0.5);
  ShowStep(step + 1);
}

void RegisterGuideSteps() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::ComponentRegistry::Register(
      "GuideSteps", [](eng::Node& n, const eng::Props&) -> eng::Component* { return n.Add<GuideSteps>(); });
}

// ---- IntroductionUI ------------------------------------------------------------------------

std::shared_ptr<IntroductionUI> IntroductionUI::Create() {
  auto form = std::make_shared<IntroductionUI>();
  form->Init();
  return form;
}

void IntroductionUI::Init() {
  MakePopUp(*this);
  Redisplay();
}

void IntroductionUI::Redisplay() {
  CreateAndAttachRoot("IntroductionUI");
  Attach();
}

void IntroductionUI::Attach() {
  if (!root) return;
  AddBtnListener("CloseBtn", [this] { Close(); });
  SetText("Top/TitleText", Device::Text(TextKey::IntroductionUI_Title));
  SetText("Image1/PropHint1", Device::Text(TextKey::IntroductionUI_PropHint1));
  SetText("Image2/PropHint2", Device::Text(TextKey::IntroductionUI_PropHint2));
  SetText("Image3/PropHint3", Device::Text(TextKey::IntroductionUI_PropHint3));
  AddBtnListener("ReplayBtn", [this] { OnClickReplayBtn(); });
  SetActive("ReplayBtn", GameUI::Current() == nullptr);
}

void IntroductionUI::OnClickReplayBtn() {
  Close();
  NoviceGuideUI::Replay();
}

// ---- ConfirmDialogUI -----------------------------------------------------------------------

std::shared_ptr<ConfirmDialogUI> ConfirmDialogUI::Create() {
  auto form = std::make_shared<ConfirmDialogUI>();
  form->Init();
  return form;
}

void ConfirmDialogUI::Init() {
  MakePopUp(*this);
  CreateAndAttachRoot("ConfirmDialogUI");
  AddBtnListener("BtnClose", [this] { onClickBtnClose(); });
  AddBtnListener("BtnConfirm", [this] { onClickBtnConfirm(); });
}

ConfirmDialogUI& ConfirmDialogUI::SetCallBack(std::function<void(bool)> cb) {
  callBack = std::move(cb);
  return *this;
}

ConfirmDialogUI& ConfirmDialogUI::SetContent(const std::string& msg) {
  SetText("TextContent", msg);
  return *this;
}

ConfirmDialogUI& ConfirmDialogUI::SetTitle(const std::string& msg) {
  SetText("TextTitle", msg);
  return *this;
}

void ConfirmDialogUI::Answer(bool yes) {
  auto self = shared_from_this();  // closing may drop the manager's hold on the dialog
  auto cb = callBack;
  Close();
  if (cb) cb(yes);
}

void ConfirmDialogUI::onClickBtnClose() {
  Answer(false);
}

void ConfirmDialogUI::onClickBtnConfirm() {
  Answer(true);
}

}  // namespace qm
