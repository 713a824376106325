// The two-second message pop-up.
#include "screens/level/hint_ui.h"

#include "core/task_runner.h"

namespace qm {

std::shared_ptr<HintUI> HintUI::Create(std::string content) {
  MessageCenter::SendMessage(MyMessageType::HINT_UI, MyMessage::CLOSE);
  auto form = std::make_shared<HintUI>();
  form->CurrentUIType().UIForms_Type = UIFormsType::Front;
  form->CurrentUIType().UIForms_ShowMode = UIFormsShowMode::Simple;
  form->content = std::move(content);
  form->Build();
  return form;
}

void HintUI::Build() {
  if (!CreateAndAttachRoot("HintUI") || !root) return;
  Attach();
}

void HintUI::Attach() {
  SetText("Content", content);
  ReceiveMsg(MyMessageType::HINT_UI, DelMessageDelivery(this, &HintUI::OnMessage));
  listening_ = true;
  if (TaskRunner* r = TaskRunner::Instance()) {
    std::weak_ptr<UIBase> weak = weak_from_this();
    closeTask = r->WaitForSeconds(SHOW_TIME, [weak] {
      if (auto f = weak.lock()) f->Close();
    });
  }
}

HintUI::~HintUI() {
  if (listening_) RemoveMsgListener(MyMessageType::HINT_UI, DelMessageDelivery(this, &HintUI::OnMessage));
}

void HintUI::OnMessage(const KeyValuesUpdate& kv) {
  if (kv.Key() == MyMessage::CLOSE) Close();
}

void HintUI::OnDestroyRoot() {
  if (listening_) RemoveMsgListener(MyMessageType::HINT_UI, DelMessageDelivery(this, &HintUI::OnMessage));
  listening_ = false;
  if (TaskRunner* r = TaskRunner::Instance()) r->Stop(closeTask);
}

}  // namespace qm
