#pragma once

#include <functional>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

// The application object: what the game does when the engine is ready, when
// the app goes to the background and when it comes back.
//
// The launch handler fixes the screen (480 x 800 design points, show-all,
// content scale 1.0, no frame statistics, 60 frames a second), pushes the
// intro (which loads the player record and counts the start), asks the host
// for the country (72), starts the update and cross-promotion clients, sets
// the game language from the device language, loads the text table and draws
// the first race level. A first scene installed with setFirstScene (the
// desktop runner's showcase, tests) is shown instead of the intro.
class AppDelegate : public engine::Application {
public:
    using SceneFactory = std::function<engine::RefPtr<engine::Scene>()>;

    AppDelegate() = default;
    // Stops and joins the download client's refresh when the application ends.
    ~AppDelegate() override;

    // The renderer initialisation of the platform (the Android renderer's
    // native init and the desktop runner call this with the surface size):
    // the first call sets the view's size, creates the application object
    // and starts the main loop; later calls keep the running game.
    static bool rendererInit(int width, int height);

    // What the launch shows first instead of the intro (null: the intro).
    static void setFirstScene(SceneFactory factory);

    // The device's language as the platform reports it: an ISO 639 code or a
    // locale name ("ko", "ja_JP.UTF-8", "fr"). Read by the launch.
    static void setDeviceLanguage(const std::string& language);
    // The game language for a device language: Korean "kr", Japanese "jp",
    // every other language "en".
    static const char* gameLanguageFor(const std::string& deviceLanguage);

    bool applicationDidFinishLaunching() override;
    // Pauses the music and every sound effect (the engine keeps running).
    void applicationDidEnterBackground() override;
    // Resumes the music and the sound effects.
    void applicationWillEnterForeground() override;

    static constexpr float kDesignWidth = 480;
    static constexpr float kDesignHeight = 800;
};
