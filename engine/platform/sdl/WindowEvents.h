#pragma once

#include <functional>

namespace engine {

class WindowSurface;

// The events of a desktop window (SDL2) in the engine's terms: the left mouse
// button as one finger, in pixels of the drawable (origin top left), the keys
// that mean "back", resizes and focus changes. Engine thread only.
class WindowEvents {
public:
    enum class Touch { Down, Move, Up };
    struct Handlers {
        std::function<void(Touch phase, float xPixels, float yPixels)> touch;
        std::function<void()> back;         // Escape, Backspace, AC Back (not key repeats)
        std::function<void()> resized;      // the drawable size changed
        std::function<void(bool)> focused;  // true: gained, false: lost
    };

    WindowEvents(WindowSurface& window, Handlers handlers);

    // Handles every pending event; false when the window was closed.
    bool poll();

private:
    WindowSurface& window_;
    Handlers handlers_;
    bool down_ = false;  // the left button is held
};

// Closes every SDL subsystem (window, audio, and what SDL opened on the side,
// such as the session bus).
void quitSdl();

}  // namespace engine
