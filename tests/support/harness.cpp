// The headless harness.
#include "support/harness.h"

#include "engine/components.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "support/test_env.h"

namespace qmtest {

Harness::Harness(eng::Vec2 window) : platform_(window) {
  eng::Resources::SetRoot(AssetsDir().string());
  eng::PrefStore::ResetShared();
  eng::Random::SeedShared(1);
  engine_ = std::make_unique<eng::Engine>(platform_);
  driver_ = std::make_unique<eng::Driver>(*engine_);
}

Harness::~Harness() = default;

void Harness::LoadScene(const std::string& name) {
  engine_->GetWorld().LoadScene(name);
  Frames(1);
}

bool Harness::Active(const std::string& path) const {
  eng::Node* n = Find(path);
  return n && n->ActiveInHierarchy();
}

int Harness::Sorting(const std::string& path) const {
  return eng::Canvas::SortingOrderOf(Find(path));
}

}  // namespace qmtest
