// Null drawing and silent audio.
#include "engine/null_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/log.h"
#include "engine/resources.h"

namespace eng {
namespace {

uint32_t ReadLE32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint32_t ReadBE32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Seconds of audio in a RIFF/WAVE file, from its fmt and data chunks; 0 when unreadable.
double WavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char hdr[12];
  if (!in.read(reinterpret_cast<char*>(hdr), 12)) return 0;
  if (std::string(reinterpret_cast<char*>(hdr), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(hdr) + 8, 4) != "WAVE")
    return 0;
  uint32_t byteRate = 0;
  unsigned char chunk[8];
  while (in.read(reinterpret_cast<char*>(chunk), 8)) {
    std::string id(reinterpret_cast<char*>(chunk), 4);
    uint32_t size = ReadLE32(chunk + 4);
    if (id == "fmt " && size >= 16) {
      unsigned char fmt[16];
      if (!in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
      byteRate = ReadLE32(fmt + 8);
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      return byteRate ? static_cast<double>(size) / byteRate : 0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

}  // namespace

void SilentChannel::Play() {
  playing_ = true;
  position_ = 0;
  length_ = backend_.ClipLength(clip_);
  ++playCount_;
}

void SilentChannel::Advance(double realDt) {
  if (!playing_) return;
  position_ += realDt * pitch_;
  if (position_ >= length_) {
    if (loop_ && length_ > 0)
      position_ = std::fmod(position_, length_);
    else
      playing_ = false;
  }
}

class OwnedSilentChannel : public SilentChannel {
 public:
  OwnedSilentChannel(SilentAudio& owner) : SilentChannel(owner), owner_(owner) {}
  ~OwnedSilentChannel() override { owner_.Forget(this); }

 private:
  SilentAudio& owner_;
};

std::unique_ptr<AudioChannel> SilentAudio::CreateChannel() {
  auto ch = std::make_unique<OwnedSilentChannel>(*this);
  channels_.push_back(ch.get());
  return ch;
}

void SilentAudio::Forget(SilentChannel* channel) {
  channels_.erase(std::remove(channels_.begin(), channels_.end(), channel), channels_.end());
}

void SilentAudio::Update(double realDt) {
  for (SilentChannel* ch : channels_) ch->Advance(realDt);
}

double SilentAudio::ClipLength(const std::string& clip) {
  std::string file = Resources::FindFile(clip, ResourceKind::Audio);
  if (file.empty()) return 0;
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0) return WavLength(file);
  return 1.0;
}

bool NullRenderer::SavePng(const std::string& path) {
  Log::Error("screenshot needs the offscreen renderer; the null back end draws nothing: " + path);
  return false;
}

Vec2 NullRenderer::SpriteSize(const std::string& sprite) {
  std::string file = Resources::FindFile(sprite, ResourceKind::Sprite);
  if (file.empty()) return {0, 0};
  std::ifstream in(file, std::ios::binary);
  unsigned char hdr[24];
  if (!in.read(reinterpret_cast<char*>(hdr), 24)) return {0, 0};
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(sig, sig + 8, hdr)) return {0, 0};
  return {static_cast<float>(ReadBE32(hdr + 16)), static_cast<float>(ReadBE32(hdr + 20))};
}

Vec2 NullRenderer::MeasureText(const DrawText& text) {
  // Count code points per line; a rough advance of 0.55 em is enough for layout in tests.
  float widest = 0, line = 0;
  int lines = 1;
  for (size_t i = 0; i < text.text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text.text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    line += text.size * 0.55f;
    if (text.wrap && text.rect.w > 0 && line > text.rect.w) {
      widest = std::max(widest, line - text.size * 0.55f);
      line = text.size * 0.55f;
      ++lines;
    }
  }
  widest = std::max(widest, line);
  return {widest, lines * text.size * 1.2f};
}

bool NullPlatform::PollEvents(InputEvents& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return !quit_;
}

}  // namespace eng
