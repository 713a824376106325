// The platform's store-rating and share prompts. No platform this build runs on has a store to
// rate in, so the desktop's stand in: rating opens the rating page (a build setting) and sharing
// opens a prepared mail; what cannot be done here is said to the player in a toast.
#pragma once

#include <string>

namespace qm {

class SDKInterface {
 public:
  virtual ~SDKInterface() = default;
  virtual void Evaluate();  // ask for a store rating
  virtual void Share();     // share the game
  // The same object on every call (an SDKAndroid, on every platform).
  static SDKInterface& Instance();
};

class SDKDefault : public SDKInterface {
 public:
  void Evaluate() override;
  void Share() override;
};

class SDKAndroid : public SDKDefault {};
class SDKIOS : public SDKDefault {};

// The rating page of this build ("pages.rating", QM_RATING_URL), empty when it has none.
std::string RatingPage();
// A mailto: address that shares the game, with the rating page when there is one.
std::string ShareMail();

}  // namespace qm
