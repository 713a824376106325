// The platform's store-rating and share prompts. None of the platforms this build runs on
// offers them yet, so every one says so.
#pragma once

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

}  // namespace qm
