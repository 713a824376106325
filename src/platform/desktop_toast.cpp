// A toast node: canvas, strip, label and its timer.
#include "platform/desktop_toast.h"

#include <algorithm>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/time.h"

namespace qm {

void DesktopToast::Show(const std::string& text, float seconds, eng::Color color) {
  eng::Log::Info("toast: " + text);
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return;
  eng::World& world = engine->GetWorld();
  if (eng::Node* old = world.Find(kNodeName)) old->Destroy();

  eng::Node* root = world.CreateNode(kNodeName);
  root->SetPersistent(true);  // a toast outlives a scene change, as on a phone
  auto* canvas = root->Add<eng::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  // Drawn by the camera that draws last, so no screen's camera covers it.
  for (eng::Camera* camera : world.FindAll<eng::Camera>())
    if (!canvas->camera || camera->depth > canvas->camera->depth) canvas->camera = camera;
  auto* group = root->Add<eng::CanvasGroup>();
  group->blocksRaycasts = false;  // the game below stays playable
  group->interactable = false;
  auto* timer = root->Add<ToastTimer>();
  timer->seconds = std::max(0.5f, seconds);

  eng::Node* strip = world.CreateNode("Strip", root);
  strip->rect.anchorMin = {0.5f, 0.0f};
  strip->rect.anchorMax = {0.5f, 0.0f};
  strip->rect.pivot = {0.5f, 0.0f};
  strip->rect.anchoredPosition = {0, 330};  // above the banner strip
  strip->rect.sizeDelta = {900, 150};       // room for two lines of a longer text
  auto* image = strip->Add<eng::Image>();
  image->color = color;
  image->cornerRadius = 75;
  image->raycastTarget = false;

  eng::Node* label = world.CreateNode("Text", strip);
  label->rect.anchorMin = {0, 0};
  label->rect.anchorMax = {1, 1};
  label->rect.sizeDelta = {-60, -20};
  auto* t = label->Add<eng::Text>();
  t->text = text;
  t->size = 44;
  t->font = "Fonts/QuillmarSans-Bold";
  t->color = eng::Color{255, 255, 255, 255};
}

void ToastTimer::Update(const eng::Time& time) {
  shown += static_cast<float>(time.UnscaledDeltaTime());
  if (auto* group = GetNode()->Get<eng::CanvasGroup>()) {
    float left = seconds - shown;
    group->alpha =
        left >= DesktopToast::kFadeSeconds ? 1.0f : std::max(0.0f, left / DesktopToast::kFadeSeconds);
  }
  if (shown >= seconds) GetNode()->Destroy();
}

}  // namespace qm
