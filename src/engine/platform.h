// The bundle a back end provides to the engine: where events, drawing and sound go.
#pragma once

#include <memory>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/render.h"

namespace eng {

class Platform {
 public:
  virtual ~Platform() = default;
  // Window size in logical pixels (the pointer's coordinate space).
  virtual Vec2 WindowSize() const = 0;
  // Pixels per logical pixel (2 on a high-DPI screen); render sizes are WindowSize * this.
  virtual float PixelRatio() const { return 1.0f; }
  // Appends every pending event; false once the user asked to quit.
  virtual bool PollEvents(InputEvents& out) = 0;
  virtual Renderer& GetRenderer() = 0;
  virtual AudioBackend& GetAudio() = 0;
  // True once after the shown picture was lost or must be drawn again although nothing in the
  // scene changed (the window was exposed or restored, the GPU lost its textures).
  virtual bool ConsumeRedraw() { return false; }
  // Asks the platform to start or stop text entry (on-screen keyboard on phones).
  virtual void SetTextInput(bool /*active*/) {}
};

}  // namespace eng
