// Raw input from a platform back end, in window pixels, before the engine routes it.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct InputEvent {
  enum class Type {
    PointerDown,  // primary button or a touch
    PointerUp,
    PointerMove,
    Wheel,         // wheelY > 0 scrolls content up
    BackKey,       // Escape on desktop, the back key on Android
    TextInput,     // UTF-8 in text
    KeyBackspace,  // editing inside a focused input field
    KeyEnter,      // ends an edit; otherwise taps the keyboard focus, like Activate
    NavigateUp,    // arrow keys: move the keyboard focus
    NavigateDown,
    NavigateLeft,
    NavigateRight,
    Activate,     // Space: taps the element holding the keyboard focus
    Key,          // a letter or function key pressed (key: "p", "f1"; ctrl: with Control held)
    FocusGained,  // the window got or lost the input focus (the game may pause)
    FocusLost,
    Resize,  // new window size in x, y (logical pixels)
    Quit,
  };
  Type type = Type::PointerMove;
  float x = 0, y = 0;
  float wheelY = 0;
  std::string text;
  std::string key;  // Key: the key's name in lower case, "a".."z" or "f1".."f12"
  bool ctrl = false;
};

using InputEvents = std::vector<InputEvent>;

}  // namespace eng
