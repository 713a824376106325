// The form manager: start-up of the canvas, pop-up stacking with orders, depths and the mask,
// normal forms and the lobby, duplicate names, back navigation and the fade-out close.
#include "ui/ui_manager.h"

#include "ui_fixture.h"

namespace {

using qm::UIFormsLucencyType;
using qm::UIFormsShowMode;
using qm::UIFormsType;
using qmtest::TestForm;
using UiManager = qmtest::UiFixture;

TEST(UIType, ADescriptorWithNoSettingsIsANormalTranslucentForm) {
  qm::UIType t;
  EXPECT_EQ(t.UIForms_Type, UIFormsType::Normal);
  EXPECT_EQ(t.UIForms_ShowMode, UIFormsShowMode::Normal);
  EXPECT_EQ(t.UIForms_LucencyType, UIFormsLucencyType::Translucence);
  EXPECT_TRUE(t.IsNeedPush && t.IsOverAllPop && t.NeedBind && t.PopUpNeedAnime && t.IsNeedHideWhenGuiding);
  EXPECT_FALSE(t.IsClearAllOtherView || t.IsClearPopUp || t.NoHidePopUp || t.IsLobbyView ||
               t.IsHideNormalView);
  EXPECT_TRUE(t.LinkUIName.empty());
  EXPECT_FLOAT_EQ(qm::SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_A, 0.7058823704719543f);
  EXPECT_FLOAT_EQ(qm::SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_A, 0.7843137383460999f);
}

TEST_F(UiManager, StartUpBuildsTheCanvasOnceWithItsLayersAndKeepsItAcrossScenes) {
  struct Layer {
    UIFormsType type;
    const char* node;
  };
  const Layer layers[] = {{UIFormsType::Normal, "Normal"},      {UIFormsType::Fixed, "Fixed"},
                          {UIFormsType::Middle, "Middle"},      {UIFormsType::PopUp, "PopUp"},
                          {UIFormsType::NoviceGuide, "Novice"}, {UIFormsType::Front, "Front"},
                          {UIFormsType::Waiting, "Waiting"}};
  int previous = -1;
  for (const Layer& l : layers) {
    eng::Node* n = h->World().FindWithTag("_TagCanvas")->Find(l.node);
    ASSERT_NE(n, nullptr) << l.node;
    EXPECT_EQ(ui->GetBaseNodeSortingOrder(l.type), n->Get<eng::Canvas>()->sortingOrder) << l.node;
    EXPECT_GT(ui->GetBaseNodeSortingOrder(l.type), previous) << l.node;  // rising in enumeration order
    previous = ui->GetBaseNodeSortingOrder(l.type);
  }
  // Later changes to a layer's order are not seen.
  ui->_CanTransformPopUp->Get<eng::Canvas>()->sortingOrder = 5;
  EXPECT_EQ(ui->GetBaseNodeSortingOrder(UIFormsType::PopUp), 400);
  EXPECT_EQ(Camera()->depth, 100);
  EXPECT_EQ(ui->uiCanvas->camera, Camera());
  ASSERT_NE(ui->ui3DCamera, nullptr);
  EXPECT_FALSE(ui->_CanTransformBlock->ActiveSelf());

  h->World().RegisterScene("Other", [](eng::World& w) { w.CreateNode("Thing"); });
  h->LoadScene("Other");
  EXPECT_EQ(qm::UIManager::GetInstance(), ui);
  EXPECT_EQ(h->World().FindAllWithTag("_TagCanvas").size(), 1u);
  EXPECT_EQ(h->World().FindAllWithTag("_TagUICamera").size(), 1u);
  EXPECT_TRUE(h->Exists("Thing"));
}

TEST_F(UiManager, ATaggedCanvasAndCameraInTheSceneAreAdoptedNotInstantiated) {
  h.reset();  // one engine at a time
  h = std::make_unique<qmtest::Harness>();
  UseStore(dir.Path());
  eng::Node* canvas = qm::iResourceManager::Instantiate(qm::SysDefine::SYS_PATH_CANVAS);
  eng::Node* camera = h->World().CreateNode("SceneCamera");
  camera->SetTag("_TagUICamera");
  camera->Add<eng::Camera>()->depth = 3;
  ui = qm::UIManager::GetInstance();
  EXPECT_EQ(ui->_CanvasTransform, canvas);
  EXPECT_EQ(ui->uiCamera, camera->Get<eng::Camera>());
  EXPECT_EQ(ui->uiCamera->depth, 100);
  EXPECT_TRUE(canvas->Persistent() && camera->Persistent());
  EXPECT_EQ(h->World().FindAllWithTag("_TagCanvas").size(), 1u);
  EXPECT_EQ(h->World().FindAllWithTag("_TagUICamera").size(), 1u);
}

TEST_F(UiManager, StackedPopUpsGetOrdersDepthsAndTheMaskJustBelowTheTop) {
  auto page = TestForm::Page();
  page->CreateAndAttachRoot("MainUI");
  int base = ui->GetBaseNodeSortingOrder(UIFormsType::PopUp);
  struct Expect {
    const char* name;
    int order;
    float z;
  };
  const Expect expects[] = {
      {"Dialog", base + 1, -100}, {"Other", base + 6, -300}, {"Panel", base + 11, -500}};
  std::vector<std::shared_ptr<TestForm>> dialogs;
  for (const Expect& e : expects) {
    auto d = TestForm::Make();
    d->CreateAndAttachRoot(e.name);
    ASSERT_NE(d->root, nullptr) << e.name;
    EXPECT_EQ(Order(*d), e.order) << e.name;
    EXPECT_FLOAT_EQ(d->root->rect.z, e.z) << e.name;
    EXPECT_EQ(d->root->Parent(), ui->_CanTransformPopUp) << e.name;
    EXPECT_EQ(d->root->Tag(), "_TagView");
    // The one mask lies just under the newest pop-up; the camera is one step up.
    EXPECT_TRUE(PopMask()->ActiveSelf());
    EXPECT_EQ(PopMask()->Get<eng::Canvas>()->sortingOrder, e.order - 1) << e.name;
    EXPECT_FLOAT_EQ(PopMask()->rect.z, e.z + 100) << e.name;
    EXPECT_EQ(PopMask()->Get<eng::Image>()->color, (eng::Color{0, 0, 0, 180}));
    EXPECT_EQ(Camera()->depth, 200) << e.name;
    if (!dialogs.empty()) {
      EXPECT_FALSE(dialogs.back()->IsShowing()) << "the pop-up beneath hides";
    }
    EXPECT_EQ(page->BindedPopUpUIForm.back(), d);
    dialogs.push_back(d);
  }
  EXPECT_EQ(ui->_StaPopUpForms.size(), 3u);

  // Closing the top redisplays the one beneath, in front of its siblings, with the mask under it.
  dialogs[2]->Close();
  EXPECT_EQ(ui->GetForm("Panel"), nullptr);
  EXPECT_TRUE(dialogs[1]->IsShowing());
  EXPECT_EQ(dialogs[1]->root->SiblingIndex(), int(ui->_CanTransformPopUp->ChildCount()) - 1);
  EXPECT_EQ(PopMask()->Get<eng::Canvas>()->sortingOrder, base + 5);
  EXPECT_EQ(Camera()->depth, 200);
  dialogs[1]->Close();
  dialogs[0]->Close();
  // The last one gone: no mask, the camera back where it started, the page showing.
  EXPECT_FALSE(PopMask()->ActiveSelf());
  EXPECT_EQ(Camera()->depth, 100);
  EXPECT_TRUE(page->IsShowing());
  EXPECT_TRUE(ui->_StaPopUpForms.empty());
  h->Frames(1);
  for (auto& d : dialogs) EXPECT_EQ(d->destroyedRoots, 1);
}

TEST_F(UiManager, MaskColourAndCameraDepthFollowTheLucency) {
  struct Case {
    UIFormsLucencyType lucency;
    bool shown;
    eng::Color color;
  };
  const Case cases[] = {{UIFormsLucencyType::Lucency, true, {255, 255, 255, 0}},
                        {UIFormsLucencyType::Translucence, true, {0, 0, 0, 180}},
                        {UIFormsLucencyType::Impenetrable, true, {0, 0, 0, 200}},
                        {UIFormsLucencyType::Penetrate, false, {}},
                        {UIFormsLucencyType::OpaqueBlack, true, {0, 0, 0, 255}}};
  for (const Case& c : cases) {
    auto d = TestForm::Make();
    d->CurrentUIType().UIForms_LucencyType = c.lucency;
    d->CreateAndAttachRoot("Dialog");
    EXPECT_EQ(PopMask()->ActiveSelf(), c.shown) << int(c.lucency);
    if (c.shown) {
      EXPECT_EQ(PopMask()->Get<eng::Image>()->color, c.color) << int(c.lucency);
    }
    EXPECT_EQ(Camera()->depth, 200) << int(c.lucency);  // raised even without a mask
    d->Hide();
    EXPECT_EQ(Camera()->depth, 100);
    EXPECT_FALSE(PopMask()->ActiveSelf());
    d->Show();
    EXPECT_EQ(Camera()->depth, 200);
    d->Close();
    EXPECT_EQ(Camera()->depth, 100);
  }
}

TEST_F(UiManager, APopUpWithNoHidePopUpStaysVisibleUnderTheNext) {
  auto first = TestForm::Make();
  first->CurrentUIType().NoHidePopUp = true;
  first->CreateAndAttachRoot("Dialog");
  auto second = TestForm::Make();
  second->CreateAndAttachRoot("Other");
  EXPECT_TRUE(first->IsShowing());
  EXPECT_TRUE(second->IsShowing());
  // Two pop-ups raised the camera twice; with both gone it is back at its start, not a step
  // below where it was.
  second->Close();
  EXPECT_TRUE(first->IsShowing());
  first->Close();
  EXPECT_TRUE(ui->_StaPopUpForms.empty());
  EXPECT_EQ(Camera()->depth, 100);
}

TEST_F(UiManager, ASecondDialogOfOneScreenTakesAnAmpersandNameAndBothClose) {
  auto a = TestForm::Make();
  auto b = TestForm::Make();
  a->CreateAndAttachRoot("Dialog");
  b->CreateAndAttachRoot("Dialog");
  EXPECT_EQ(a->uiName, "Dialog");
  EXPECT_EQ(b->uiName, "Dialog&&" + std::to_string(b->HashCode()));
  EXPECT_NE(a->HashCode(), b->HashCode());
  ASSERT_NE(b->root, nullptr);
  EXPECT_EQ(b->root->Name(), "Dialog");  // the template of the name before "&&"
  EXPECT_EQ(ui->GetForm(a->uiName), a);
  EXPECT_EQ(ui->GetForm(b->uiName), b);
  b->Close();
  a->Close();
  EXPECT_TRUE(ui->_DicALLUIForms.empty());
  EXPECT_TRUE(ui->_StaPopUpForms.empty());
}

// A dialog that rebuilds its view when shown again stays one entry under its own name and its
// own place, however often the dialog above it comes and goes.
TEST_F(UiManager, ADialogRebuiltUnderAnotherStaysOneEntryAndStillCloses) {
  auto page = TestForm::Page();
  page->CreateAndAttachRoot("MainUI");
  auto below = TestForm::Make();
  below->rebuildAs = "Dialog";
  below->CreateAndAttachRoot("Dialog");
  const int order = below->root->Get<eng::Canvas>()->sortingOrder;
  for (int round = 0; round < 3; ++round) {
    auto above = TestForm::Make();
    above->CreateAndAttachRoot("Other");
    above->Close();  // redisplays the dialog beneath: a fresh view
    ASSERT_EQ(ui->_StaPopUpForms.size(), 1u) << round;
    EXPECT_EQ(below->uiName, "Dialog");
    EXPECT_EQ(ui->GetForm("Dialog"), below);
    EXPECT_EQ(ui->_DicALLUIForms.size(), 2u);  // the page and the dialog
    EXPECT_EQ(below->root->Get<eng::Canvas>()->sortingOrder, order);
  }
  below->Close();
  EXPECT_TRUE(ui->_StaPopUpForms.empty());
  EXPECT_EQ(ui->GetForm("Dialog"), nullptr);
  EXPECT_TRUE(page->IsShowing());
}

TEST_F(UiManager, ClosingADialogWithAnEmptyPopUpStackLeavesItInPlace) {
  auto d = TestForm::Make();
  d->CreateAndAttachRoot("Dialog");
  ui->_StaPopUpForms.clear();
  EXPECT_TRUE(ui->CloseOrReturnUIForms("Dialog"));
  EXPECT_EQ(ui->GetForm("Dialog"), d);
  EXPECT_NE(d->root, nullptr);
}

TEST_F(UiManager, ANormalFormReplacesTheOthersButOnlyHidesTheLobbyAndDropsFixedForms) {
  auto lobby = TestForm::Page();
  lobby->CurrentUIType().IsLobbyView = true;
  lobby->CreateAndAttachRoot("MainUI");
  auto fixed = TestForm::Make(UIFormsType::Fixed, UIFormsShowMode::Simple);
  fixed->CreateAndAttachRoot("Panel");
  auto fixedMask = qm::UIMaskMgr::GetInstance()->FixedLayerMask();
  EXPECT_FALSE(fixedMask->ActiveSelf());  // a Simple form is not shown through Show
  fixed->Show();
  EXPECT_TRUE(fixedMask->ActiveSelf());
  auto game = TestForm::Page();
  game->CreateAndAttachRoot("GameUI");
  auto other = TestForm::Page();
  other->CreateAndAttachRoot("OtherUI");

  EXPECT_NE(lobby->root, nullptr);
  EXPECT_FALSE(lobby->IsShowing());
  EXPECT_EQ(game->root, nullptr);  // destroyed, still stacked
  EXPECT_EQ(ui->_StaNormalUIForms.size(), 3u);
  EXPECT_EQ(fixed->root, nullptr);
  EXPECT_EQ(ui->GetForm("Panel"), nullptr);
  EXPECT_FALSE(fixedMask->ActiveSelf());
  EXPECT_TRUE(other->IsShowing());
  EXPECT_EQ(ui->GetCurrentNormalView(), other);

  // Showing the lobby again empties the normal stack and drops every message listener first.
  qm::MessageCenter::AddMsgListener(7, qm::DelMessageDelivery(+[](const qm::KeyValuesUpdate&) {}));
  auto lobby2 = TestForm::Page();
  lobby2->CurrentUIType().IsLobbyView = true;
  lobby2->CreateAndAttachRoot("MainUI");
  EXPECT_EQ(qm::MessageCenter::ListenerCount(7), 0u);
  ASSERT_EQ(ui->_StaNormalUIForms.size(), 1u);
  EXPECT_EQ(ui->_StaNormalUIForms[0], lobby2);
  EXPECT_EQ(ui->GetForm("OtherUI"), nullptr);
  EXPECT_EQ(ui->GetForm("MainUI"), lobby2);
}

TEST_F(UiManager, ShowingTheTopDialogsOwnerAgainHidesTheDialog) {
  auto page = TestForm::Page();
  page->CreateAndAttachRoot("MainUI");
  auto d = TestForm::Make();
  d->CurrentUIType().NeedBind = false;
  d->CreateAndAttachRoot("Dialog");
  auto game = TestForm::Page();
  game->CreateAndAttachRoot("GameUI");
  EXPECT_FALSE(d->IsShowing());
  EXPECT_NE(d->root, nullptr);
}

TEST_F(UiManager, DestroyingANormalFormTakesItsBoundPopUpsWithIt) {
  auto page = TestForm::Page();
  page->CreateAndAttachRoot("MainUI");
  auto a = TestForm::Make();
  auto b = TestForm::Make();
  a->CreateAndAttachRoot("Dialog");
  b->CreateAndAttachRoot("Other");
  ASSERT_EQ(page->BindedPopUpUIForm.size(), 2u);
  page->Destroy();
  EXPECT_TRUE(page->BindedPopUpUIForm.empty());
  EXPECT_TRUE(ui->_StaPopUpForms.empty());
  EXPECT_EQ(ui->GetForm("Dialog"), nullptr);
  EXPECT_EQ(ui->GetForm("Other"), nullptr);
  EXPECT_EQ(a->root, nullptr);
  EXPECT_EQ(b->root, nullptr);
}

TEST_F(UiManager, ALinkedPopUpComesBackWithItsForm) {
  auto page = TestForm::Page();
  page->CreateAndAttachRoot("MainUI");
  auto d = TestForm::Make();
  d->CurrentUIType().LinkUIName = "MainUI";
  d->CreateAndAttachRoot("Dialog");
  ASSERT_EQ(page->LinkedPopUpUIForm.size(), 1u);
  d->Hide();
  int redisplays = 0;
  page->SetRedisplayAction([&] { ++redisplays; });
  page->Redisplay();
  EXPECT_EQ(redisplays, 1);
  EXPECT_TRUE(d->IsShowing());
  page->CloseAndClearLinkedUI();
  EXPECT_TRUE(page->LinkedPopUpUIForm.empty());
  EXPECT_EQ(ui->GetForm("Dialog"), nullptr);
}

TEST_F(UiManager, APopUpThatHidesTheNormalFormShowsItAgainWhenItCloses) {
  auto page = TestForm::Page();
  page->CreateAndAttachRoot("MainUI");
  auto d = TestForm::Make();
  d->CurrentUIType().IsHideNormalView = true;
  d->CreateAndAttachRoot("Dialog");
  EXPECT_FALSE(page->IsShowing());
  d->Close();
  EXPECT_TRUE(page->IsShowing());
}

TEST_F(UiManager, BackNavigation) {
  int lobbies = 0;
  qm::UIManager::LobbyCreator() = [&] {
    ++lobbies;
    auto lobby = TestForm::Page();
    lobby->CurrentUIType().IsLobbyView = true;
    lobby->rebuildAs = "MainUI";
    lobby->CreateAndAttachRoot("MainUI");
  };
  // From a stack of one form: it goes, and a new lobby opens.
  auto only = TestForm::Page();
  only->CreateAndAttachRoot("GameUI");
  only->BackAView();
  EXPECT_EQ(lobbies, 1);
  EXPECT_EQ(only->root, nullptr);
  EXPECT_EQ(ui->GetCurrentNormalView()->uiName, "MainUI");

  // Back to the lobby: the form left behind is destroyed and the fade image removed.
  auto game = TestForm::Page();
  game->CreateAndAttachRoot("GameUI");
  EXPECT_FALSE(ui->GetForm("MainUI")->IsShowing());
  ui->FadOutClose(nullptr);
  ASSERT_NE(ui->fadeOutBlackImage, nullptr);
  game->BackAView();
  EXPECT_TRUE(ui->GetForm("MainUI")->IsShowing());
  EXPECT_EQ(game->root, nullptr);
  EXPECT_EQ(ui->GetForm("GameUI"), nullptr);
  EXPECT_EQ(ui->fadeOutBlackImage, nullptr);
  EXPECT_EQ(lobbies, 1);

  // Back to another form: the one left behind waits for the next normal show.
  auto a = TestForm::Page();
  a->CreateAndAttachRoot("GameUI");
  auto b = TestForm::Page();
  b->CreateAndAttachRoot("OtherUI");
  ui->BackAView();
  EXPECT_EQ(ui->lastNormalUiBase, b);
  EXPECT_NE(b->root, nullptr);
  auto c = TestForm::Page();
  c->CreateAndAttachRoot("OtherUI");
  EXPECT_EQ(b->root, nullptr);
  EXPECT_EQ(ui->lastNormalUiBase, nullptr);
}

TEST_F(UiManager, ASecondFadeOutCloseWhileTheFirstRunsIsIgnored) {
  int first = 0, second = 0;
  ui->FadOutClose([&] { ++first; });
  eng::Node* image = ui->fadeOutBlackImage;
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Parent(), ui->_CanTransformFront);
  ui->FadOutClose([&] { ++second; });
  EXPECT_EQ(ui->fadeOutBlackImage, image);
  h->Seconds(0.1);
  EXPECT_EQ(first, 0);
  h->Seconds(0.1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(image->Get<eng::Image>()->color, eng::Color::FromFloat(0, 0, 0, 0.7f));
  h->Seconds(1);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(h->Exists(image->Path()));  // the black image stays until the next normal show
}

TEST_F(UiManager, UpdatesReachTheTopFormsWhileTheyShow) {
  auto page = TestForm::Page();
  page->CreateAndAttachRoot("MainUI");
  auto d = TestForm::Make();
  d->CreateAndAttachRoot("Dialog");
  h->Frames(3);
  EXPECT_EQ(page->updates, 3);
  EXPECT_EQ(d->updates, 3);
  page->Hide();
  d->Hide();
  h->Frames(2);
  EXPECT_EQ(page->updates, 3);
  EXPECT_EQ(d->updates, 3);
}

TEST_F(UiManager, OtherShowModes) {
  auto guide = TestForm::Make(UIFormsType::NoviceGuide, UIFormsShowMode::NoviceGuide);
  auto d = TestForm::Make();
  d->CreateAndAttachRoot("Dialog");
  guide->CreateAndAttachRoot("Panel");
  EXPECT_FALSE(d->IsShowing());  // the top pop-up steps aside while guiding
  EXPECT_EQ(guide->root->Parent(), ui->_CanTransformNovice);
  guide->Close();
  EXPECT_EQ(ui->GetForm("Panel"), nullptr);

  auto hint = TestForm::Make(UIFormsType::Front, UIFormsShowMode::Simple);
  hint->CreateAndAttachRoot("Panel");
  auto hint2 = TestForm::Make(UIFormsType::Front, UIFormsShowMode::Simple);
  hint2->CreateAndAttachRoot("Panel");
  EXPECT_EQ(hint2->uiName.rfind("Panel&&", 0), 0u);
  EXPECT_EQ(hint2->root->Parent(), ui->_CanTransformFront);
  hint->Close();
  hint2->Close();

  auto mixA = TestForm::Make(UIFormsType::Middle, UIFormsShowMode::Mixed);
  mixA->CreateAndAttachRoot("Panel");
  auto mixB = TestForm::Make(UIFormsType::Middle, UIFormsShowMode::Mixed);
  mixB->CreateAndAttachRoot("Panel");
  EXPECT_EQ(mixA->root, nullptr);  // the earlier one of that name closes
  EXPECT_EQ(ui->GetForm("Panel"), mixB);
  mixB->CreateAndAttachRoot("Panel");  // shown again while registered: it keeps its new view
  EXPECT_TRUE(mixB->IsShowing());
  EXPECT_EQ(ui->GetForm("Panel"), mixB);
  mixB->Close();

  auto base = TestForm::Make(UIFormsType::Normal, UIFormsShowMode::HideOther);
  base->CreateAndAttachRoot("MainUI");
  auto over = TestForm::Make(UIFormsType::Normal, UIFormsShowMode::HideOther);
  over->CreateAndAttachRoot("GameUI");
  EXPECT_FALSE(base->IsShowing());
  over->Close();
  EXPECT_EQ(over->root, nullptr);
  EXPECT_EQ(ui->GetForm("GameUI"), nullptr);
  EXPECT_NE(base->root, nullptr);

  // ReverseChange makes no view; an unregistered form's Close destroys it.
  auto reverse = TestForm::Make(UIFormsType::Normal, UIFormsShowMode::ReverseChange);
  int destroyed = 0;
  reverse->SetDestroyAction([&] { ++destroyed; });
  reverse->CreateAndAttachRoot("OtherUI");
  EXPECT_EQ(reverse->root, nullptr);
  reverse->Close();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(UiManager, FailuresAreLoggedAndTheFormLivesOn) {
  eng::LogCapture log;
  // Never shown: the manager does not know the name, the form destroys itself.
  auto stray = TestForm::Make();
  stray->uiName = "Nobody";
  int destroyed = 0;
  stray->SetDestroyAction([&] { ++destroyed; });
  stray->Close();
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, " name:Nobody"));
  EXPECT_EQ(destroyed, 1);

  // A name the index lacks: no view, still registered and stacked.
  auto ghost = TestForm::Make();
  ghost->CreateAndAttachRoot("Ghost");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "The jsondata dont have key:Ghost"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Ghost root . strUIFormPath: "));
  EXPECT_EQ(ghost->root, nullptr);
  EXPECT_EQ(ui->GetForm("Ghost"), ghost);
  ghost->Close();

  // A name with "/" is the template path itself.
  auto direct = TestForm::Make();
  direct->CreateAndAttachRoot("Prefabs/Test/Panel");
  ASSERT_NE(direct->root, nullptr);
  EXPECT_EQ(direct->root->Name(), "Panel");

  // Made without make_shared: refused with a clear message.
  TestForm onStack;
  EXPECT_FALSE(onStack.CreateAndAttachRoot("Dialog"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "std::make_shared"));
}

TEST_F(UiManager, AFormClosedByItsOwnButtonFinishesTheClick) {
  auto d = TestForm::Make();
  d->CreateAndAttachRoot("Dialog");
  eng::Node* view = d->root;
  std::weak_ptr<TestForm> weak = d;
  d->AddBtnListener("CloseButton", [raw = d.get()] { raw->Close(); });
  d.reset();  // the manager's registry holds it now
  h->Frames(2);
  EXPECT_TRUE(h->Tap(view->Path() + "/CloseButton"));
  EXPECT_EQ(ui->GetForm("Dialog"), nullptr);
  h->Frames(2);
  EXPECT_TRUE(weak.expired());
}

// Forms that their caller does not keep (a guide, a toast, a dialog opened and forgotten): the
// view keeps its form, so closing it by its own button still runs its closing code once, and
// the form goes with its view.
TEST_F(UiManager, AFormNobodyStoresStillHearsItsViewGoWhenItsButtonClosesIt) {
  struct Case {
    const char* what;
    qm::UIFormsType type;
    qm::UIFormsShowMode mode;
  };
  const Case cases[] = {
      {"guide", qm::UIFormsType::NoviceGuide, qm::UIFormsShowMode::NoviceGuide},
      {"toast", qm::UIFormsType::Front, qm::UIFormsShowMode::Simple},
      {"dialog", qm::UIFormsType::PopUp, qm::UIFormsShowMode::PopUp},
      {"mixed", qm::UIFormsType::Middle, qm::UIFormsShowMode::Mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int heard = 0;
    std::weak_ptr<qm::UIBase> weak;
    {
      auto f = TestForm::Make(c.type, c.mode);
      f->SetOnDestroyAction([&heard] { ++heard; });
      f->CreateAndAttachRoot("Dialog");
      f->AddBtnListener("CloseButton", [raw = f.get()] { raw->Close(); });
      weak = f;
    }
    h->Frames(2);
    ASSERT_FALSE(weak.expired()) << "a form on screen was let go";
    eng::Node* view = weak.lock()->root;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(h->Tap(view->Path() + "/CloseButton"));
    h->Frames(2);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(weak.expired()) << "the form outlived its view";
    EXPECT_EQ(ui->GetForm("Dialog"), nullptr);
  }
}

TEST_F(UiManager, TheBlockerFollowsItsCount) {
  struct Step {
    int delta;
    bool active;
  };
  const Step steps[] = {{+1, true},  {+1, true},  {-1, true}, {-1, false},
                        {-1, false}, {+1, false}, {+1, true}};
  for (const Step& s : steps) {
    if (s.delta > 0)
      ui->ShowBlock();
    else
      ui->HideBlock();
    EXPECT_EQ(ui->_CanTransformBlock->ActiveSelf(), s.active) << ui->blockCount;
  }
}

}  // namespace
