/*
 * Drains SDL's event queue and turns it into calls on the handlers, made directly from within
 * poll(). A left-button press starts a touch, and down_ carries that state from one poll() to the
 * next so that motion and release are passed on only while it lasts. Handlers that were left empty
 * are skipped.
 */
#include "engine/platform/sdl/WindowEvents.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/sdl/WindowSurface.h"

namespace engine {

WindowEvents::WindowEvents(WindowSurface& window, Handlers handlers)
    : window_(window), handlers_(std::move(handlers)) {}

bool WindowEvents::poll() {
    // Window units to drawable pixels (they differ on high-DPI screens).
    auto touch = [this](Touch phase, int x, int y) {
        // An 800-unit window with a 1600-pixel drawable gives a factor of 2, so x = 100 becomes
        // 200. The max() prevents a division by zero. Sizes are read for each event, so the factor
        // follows resizes.
        const float sx = float(window_.pixelWidth()) / float(std::max(1, window_.windowWidth()));
        const float sy = float(window_.pixelHeight()) / float(std::max(1, window_.windowHeight()));
        if (handlers_.touch) handlers_.touch(phase, float(x) * sx, float(y) * sy);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Returns at once; events queued behind the quit are not handled by this call.
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    down_ = true;
                    touch(Touch::Down, e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                // Moving the mouse with no button held is not a touch.
                if (down_) touch(Touch::Move, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                // A release whose press was not seen here is dropped, so an Up is preceded by its
                // Down.
                if (e.button.button == SDL_BUTTON_LEFT && down_) {
                    down_ = false;
                    touch(Touch::Up, e.button.x, e.button.y);
                }
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                     e.key.keysym.sym == SDLK_AC_BACK) &&
                    handlers_.back)
                    handlers_.back();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && handlers_.resized) handlers_.resized();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && handlers_.focused)
                    handlers_.focused(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && handlers_.focused)
                    handlers_.focused(true);
                break;
            default:
                break;
        }
    }
    return true;
}

void quitSdl() {
    // This ends SDL for the whole process. Destroy the window and audio objects first, because
    // their destructors still call SDL.
    SDL_Quit();
}

}  // namespace engine
