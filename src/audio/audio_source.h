// An audio channel of the engine's audio back end, attached to a node.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/audio.h"
#include "engine/node.h"

namespace qm {

// A loaded clip: its resource path (its name) and its length in seconds at pitch 1.
struct AudioClip {
  std::string name;
  double length = 0;
  bool operator==(const AudioClip&) const = default;
};

class AudioSource : public eng::Component {
 public:
  // A channel of the running engine's audio back end (a silent stand-in when none runs).
  AudioSource();
  explicit AudioSource(std::unique_ptr<eng::AudioChannel> channel) : channel_(std::move(channel)) {}
  ~AudioSource() override;
  const char* Kind() const override { return "AudioSource"; }

  eng::AudioChannel& Channel() { return *channel_; }
  const eng::AudioChannel& Channel() const { return *channel_; }

  // Loads a clip by resource path through the resource store; nullopt when there is none.
  static std::optional<AudioClip> Load(const std::string& path);

 private:
  std::unique_ptr<eng::AudioChannel> channel_;
};

}  // namespace qm
