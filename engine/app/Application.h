#pragma once

namespace engine {

// The application object: the game's answers to the platform's life-cycle
// events. One exists at a time; it registers itself on construction.
//
// run() starts the engine's main loop from the application's side: it calls
// the launch handler once (later calls do nothing). The frames themselves are
// driven by the platform (the Android renderer's frame callback, the desktop
// runner's loop) through GlView::drawFrame.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object, or null before one was created.
    static Application* getInstance();

    // Once, when the engine is ready: sets the screen up and shows the first scene.
    virtual bool applicationDidFinishLaunching() = 0;
    // The activity / window went to the background, and came back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Runs the launch handler the first time; returns its result (true on
    // later calls).
    bool run();
    bool isLaunched() const { return launched_; }

private:
    bool launched_ = false;
};

}  // namespace engine
