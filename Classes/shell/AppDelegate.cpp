/*
 * Starts the renderer with a delegate factory and, at launch, prepares the director and pushes the
 * first scene. That scene comes from a factory kept in a function-local static, so setFirstScene
 * has to run before launch to have an effect. Moving to the background pauses music and effects,
 * and coming back resumes both.
 */
#include "shell/AppDelegate.h"

#include <csignal>

#include "engine/core/Director.h"
#include "engine/platform/AudioPlayer.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/GlView.h"
#include "play/PlayLauncher.h"

namespace {

// Built on first use, so it can be set while other files are still running their static
// initialisers.
AppDelegate::SceneFactory& firstScene() {
    static AppDelegate::SceneFactory factory;
    return factory;
}

}  // namespace

bool AppDelegate::rendererInit(int width, int height) {
    return engine::initRenderer(width, height, [] { return new AppDelegate(); });
}

void AppDelegate::setFirstScene(SceneFactory factory) { firstScene() = std::move(factory); }

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GlView::getShared()->attachToDirector();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    // The scale is relative to a height of 800: a design height of 1200 would give 1.5.
    director->setContentScaleFactor(kDesignHeight / 800.0f);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    // Retry, next and restart in the overlays open a new play scene.
    installPlaySceneFlow();

    engine::RefPtr<engine::Scene> scene;
    // An unset factory and one that returns null both end in the empty scene below, so the
    // director gets a scene either way.
    if (firstScene()) scene = firstScene()();
    if (!scene) scene = engine::Scene::create();
    director->pushScene(scene.get());
    engine::log("launch: the intro and the rest of the start-up come later; showing the first scene");

    // Writes to a closed socket must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::audio().pauseBackgroundMusic();
    engine::audio().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::audio().resumeBackgroundMusic();
    engine::audio().resumeAllEffects();
}
