#include "Runner.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "DesktopHost.h"
#include "RouteWalker.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "ShowcaseScene.h"
#include "app/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/core/SceneDump.h"
#include "engine/core/TextureCache.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/AudioPlayer.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/sdl/SdlAudioPlayer.h"
#include "engine/render/gl/Application.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlView.h"
#include "engine/render/gl/HeadlessSurface.h"
#include "engine/render/gl/WindowSurface.h"
#include "online/CRecInfo.h"
#include "online/DownloadClient.h"
#include "play/GameScene.h"
#include "play/PlayLauncher.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/JNIManager.h"

#ifndef GAME_SOURCE_ASSETS_DIR
#define GAME_SOURCE_ASSETS_DIR ""
#endif

namespace fs = std::filesystem;
using engine::Director;
using engine::Vec2;

namespace desktop {

namespace {

std::atomic<bool> g_stopRequested{false};

void onStopSignal(int) {
    g_stopRequested = true;
}

bool isAssetsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "leveldata", ec);
}

bool loadScript(const std::string& path, std::vector<ScriptCommand>& out) {
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(path, data)) {
        engine::log("cannot read the script %s", path.c_str());
        return false;
    }
    std::string error;
    if (!parseScript(std::string(data.begin(), data.end()), out, error)) {
        engine::log("%s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Mouse, keys and window events of a window run.
class WindowInput {
public:
    WindowInput(engine::WindowSurface& window, engine::GlView& view, DesktopHost& host)
        : window_(window), view_(view), host_(host) {}

    // Handles every pending event; false when the window was closed.
    bool poll() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    return false;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        down_ = true;
                        touches().touchBegan(0, toDesign(e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (down_) touches().touchMoved(0, toDesign(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && down_) {
                        down_ = false;
                        touches().touchEnded(0, toDesign(e.button.x, e.button.y));
                    }
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat &&
                        (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                         e.key.keysym.sym == SDLK_AC_BACK))
                        Director::getInstance()->keyBackClicked();
                    break;
                case SDL_WINDOWEVENT:
                    windowEvent(e.window);
                    break;
                default:
                    break;
            }
        }
        return true;
    }

    void enterBackground() {
        if (background_) return;
        background_ = true;
        engine::log("runner: entering the background");
        if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
        host_.enterBackground();
    }
    void enterForeground() {
        if (!background_) return;
        background_ = false;
        engine::log("runner: returning to the foreground");
        if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
        host_.enterForeground();
    }

private:
    static engine::TouchDispatcher& touches() { return Director::getInstance()->getTouchDispatcher(); }

    // Window units (origin top left) to design points, through pixels.
    Vec2 toDesign(int x, int y) const {
        const float sx = float(window_.pixelWidth()) / float(std::max(1, window_.windowWidth()));
        const float sy = float(window_.pixelHeight()) / float(std::max(1, window_.windowHeight()));
        return Director::getInstance()->convertWindowToDesign(Vec2(float(x) * sx, float(y) * sy));
    }

    void windowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                view_.setFrameSize(float(window_.pixelWidth()), float(window_.pixelHeight()));
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                enterBackground();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                enterForeground();
                break;
            default:
                break;
        }
    }

    engine::WindowSurface& window_;
    engine::GlView& view_;
    DesktopHost& host_;
    bool down_ = false;
    bool focused_ = true;
    bool background_ = false;
};

// The race set-up of the main menu's and the online-service panel's race
// buttons: a stage-mode race from the start gate on a random race level, the
// opponent present, the maze kind, then the request.
void askForRace(const std::string& kind) {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(GameMode::STAGE);
    gm->makeRandomMapLevel();
    gm->setStartStartPosition();
    gm->setEnemyLeft(false);
    gm->setNetWork(true);
    JNIManager* jni = JNIManager::Instance();
    jni->cpp2java(PlayerInfo::Instance()->isUseDarkMode() ? JNIType::MULTI_DARK_MAP
                                                          : JNIType::MULTI_NORMAL_MAP);
    jni->cpp2java(kind == "invite"        ? JNIType::MULTI_INVITE
                  : kind == "invitations" ? JNIType::MULTI_INVITATIONS
                                          : JNIType::MULTI_QUICK_START);
}

}  // namespace

std::string languageFromLocale(const char* locale) {
    std::string lang = locale ? locale : "";
    lang = lang.substr(0, lang.find_first_of("_.@"));
    if (lang == "ko") return "kr";
    if (lang == "ja") return "jp";
    return "en";
}

std::string languageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return languageFromLocale(v);
    }
    return "en";
}

std::string findAssetsDir(const std::string& requested, const std::string& executablePath) {
    if (!requested.empty()) return requested;
    std::error_code ec;
    fs::path dir = fs::weakly_canonical(fs::path(executablePath), ec).parent_path();
    for (int i = 0; i < 6 && !dir.empty(); ++i) {
        if (isAssetsDir(dir / "assets")) return (dir / "assets").string();
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return GAME_SOURCE_ASSETS_DIR;
}

int runDesktop(const RunnerOptions& o) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!o.dataDir.empty()) {
        if (!engine::makeDirectories(o.dataDir)) {
            engine::log("cannot create the data directory %s", o.dataDir.c_str());
            return 1;
        }
        files->setWritablePath(o.dataDir);
    }
    std::string assets = o.assetsDir;
    if (assets.empty()) assets = findAssetsDir("", fs::read_symlink("/proc/self/exe").string());
    std::string assetsSlash = assets.empty() || assets.back() == '/' ? assets : assets + "/";
    files->setSearchPaths({assetsSlash});
    engine::log("runner: content from %s, writable directory %s", assetsSlash.c_str(),
                files->getWritablePath().c_str());

    std::vector<ScriptCommand> commands;
    if (!o.scriptFile.empty() && !loadScript(o.scriptFile, commands)) return 1;

    // The surface and the shared GL view on it.
    std::unique_ptr<engine::GlSurface> surface;
    engine::WindowSurface* window = nullptr;
    if (o.headless) {
        surface = engine::HeadlessSurface::create(o.width, o.height);
    } else {
        auto w = engine::WindowSurface::create("Tunnelry", o.width, o.height, true);
        window = w.get();
        surface = std::move(w);
    }
    if (!surface || !surface->makeCurrent()) {
        engine::log(o.headless ? "runner: no off-screen GL ES 2 surface"
                               : "runner: no window with GL ES 2 (try --headless)");
        return 1;
    }
    auto view = std::make_unique<engine::GlView>(surface.get());
    engine::GlView::setShared(view.get());

    std::unique_ptr<engine::SdlAudioPlayer> audio = engine::SdlAudioPlayer::open();
    if (audio)
        engine::setAudioPlayer(audio.get());
    else
        engine::log("runner: no audio device, sound is silent");

    DesktopHost::Options hostOptions;
    hostOptions.country = o.country;
    hostOptions.raceHost = o.raceHost;
    hostOptions.racePort = o.racePort;
    hostOptions.player = o.player;
    hostOptions.inviteFriend = o.inviteFriend;
    DesktopHost host(hostOptions);
    host.install();
    if (!o.bridgeLog.empty() && !host.setLogFile(o.bridgeLog)) return 1;

    // What the platform reports as the device language (read at launch).
    const std::string language = o.language.empty() ? languageFromEnvironment() : o.language;
    AppDelegate::setDeviceLanguage(language == "kr" ? "ko" : language == "jp" ? "ja" : "en");
    if (!o.updateHost.empty() && !CRecInfo::setServiceAddress(o.updateHost, o.updatePort)) {
        engine::log("runner: refused update server %s", o.updateHost.c_str());
        return 1;
    }
    if (!o.downloadHost.empty()) More_SetDLServer(o.downloadHost.c_str(), o.downloadPort);

    // A play asked for on the command line opens once the launch is done, as
    // the main menu would open it; leaving for the main menu opens it again.
    const bool openPlayFirst = !o.playMode.empty() && !o.showcase;
    const GameMode::Type playMode = o.playMode == "timeattack" ? GameMode::TIME_ATTACK : GameMode::STAGE;
    const int playLevel = o.playLevel;
    AppDelegate::SceneFactory first = [] { return createShowcaseScene(); };
    AppDelegate::SceneFactory start = first;
    if (openPlayFirst) {
        first = [] { return engine::Scene::create(); };
        start = [playMode, playLevel]() -> engine::RefPtr<engine::Scene> {
            if (!preparePlay(playMode, playLevel)) return nullptr;
            return GameScene::createScene();
        };
    } else if (!o.showcase) {
        engine::log("runner: no start-up scene yet; showing the showcase");
    }
    AppDelegate::setFirstScene(first);
    // Until the main menu exists, leaving for it opens what the runner started from.
    GameFlow::setStartScene(start);

    // What the Android renderer does when its surface exists.
    AppDelegate::rendererInit(surface->pixelWidth(), surface->pixelHeight());
    if (openPlayFirst && !openPlay(playMode, playLevel)) {
        engine::log("runner: cannot open the play");
        return 1;
    }

    if (!o.race.empty()) {
        // The race is asked for as the main menu's race buttons ask for it,
        // once the service has been reached.
        if (!host.raceLink() || !host.raceLink()->waitConnected(5.0))
            engine::log("runner: the race service does not answer; asking anyway");
        askForRace(o.race);
    }

    Director* director = Director::getInstance();
    std::unique_ptr<WindowInput> input;
    if (window) input = std::make_unique<WindowInput>(*window, *view, host);
    bool quit = false;
    ScriptPlayer::Hooks hooks;
    hooks.touch = [](ScriptPlayer::TouchPhase phase, Vec2 p) {
        engine::TouchDispatcher& t = Director::getInstance()->getTouchDispatcher();
        if (phase == ScriptPlayer::TouchPhase::Down) t.touchBegan(0, p);
        if (phase == ScriptPlayer::TouchPhase::Move) t.touchMoved(0, p);
        if (phase == ScriptPlayer::TouchPhase::Up) t.touchEnded(0, p);
    };
    hooks.back = [] { Director::getInstance()->keyBackClicked(); };
    hooks.shot = [&](const std::string& file) { return engine::saveScreenshot(*surface, file); };
    hooks.dump = [](const std::string& file) {
        return engine::writeFileAtomic(file, engine::dumpRunningScene() + "\n");
    };
    hooks.background = [&] {
        if (input) return input->enterBackground();
        engine::log("runner: entering the background");
        if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
        host.enterBackground();
    };
    hooks.foreground = [&] {
        if (input) return input->enterForeground();
        engine::log("runner: returning to the foreground");
        if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
        host.enterForeground();
    };
    hooks.quit = [&] { quit = true; };
    hooks.host = [&](int code, const std::vector<std::string>& args) {
        if (!host.inject(code, args))
            engine::log("runner: host message %d does not take these arguments", code);
    };
    RouteWalker walker;
    hooks.walk = [&walker, touch = hooks.touch](int runs) {
        return walker.frame(runs, [&touch](int phase, Vec2 at) {
            touch(phase == 0   ? ScriptPlayer::TouchPhase::Down
                  : phase == 1 ? ScriptPlayer::TouchPhase::Move
                               : ScriptPlayer::TouchPhase::Up,
                  at);
        });
    };
    hooks.until = [](const std::string& condition) {
        return condition == "play" ? playTakesTouches() : playShowsResult();
    };
    ScriptPlayer script(std::move(commands), std::move(hooks), o.fixedDt);
    const bool scripted = !o.scriptFile.empty();

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    using Clock = std::chrono::steady_clock;
    const bool paced = !(o.headless && o.fixedDt);
    Clock::time_point last = Clock::now(), nextFrame = last;
    double statTime = 0;
    uint64_t statFrames = 0;
    while (!director->isEnded()) {
        if (quit || g_stopRequested || (input && !input->poll())) {
            director->end();
            quit = true;
        }
        const Clock::time_point now = Clock::now();
        float dt = o.fixedDt ? 1.0f / 60 : std::min(0.25f, std::chrono::duration<float>(now - last).count());
        last = now;

        const Clock::time_point start = Clock::now();
        view->drawFrame(dt);
        if (director->isEnded()) break;
        statTime += std::chrono::duration<double>(Clock::now() - start).count();
        if (o.stats && ++statFrames == 60) {
            const engine::RenderStats& s = view->getRenderer().stats();
            engine::log("stats: %.2f ms a frame, %u draw calls, %u vertices, %u passes", statTime / 60 * 1000,
                        s.drawCalls, s.vertices, s.targetPasses);
            statFrames = 0;
            statTime = 0;
        }
        if (scripted && !quit) {
            script.afterFrame(dt);
            if (script.finished() && o.headless) quit = true;
        }
        view->present();

        if (paced) {
            nextFrame += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(director->getAnimationInterval()));
            const Clock::time_point after = Clock::now();
            if (nextFrame > after)
                std::this_thread::sleep_until(nextFrame);
            else if (after - nextFrame > std::chrono::milliseconds(100))
                nextFrame = after;  // fell far behind: do not rush to catch up
        }
    }
    engine::log("runner: the game ended");

    // Tear down with the context current, so GL objects go with their owners.
    surface->makeCurrent();
    director->reset();
    engine::TextureCache::getInstance()->removeAllTextures();
    delete engine::Application::getInstance();
    AppDelegate::setFirstScene(nullptr);
    GameFlow::setStartScene(nullptr);
    view->detachFromDirector();
    engine::GlView::setShared(nullptr);
    view.reset();
    engine::setAudioPlayer(nullptr);
    audio.reset();
    host.uninstall();
    surface.reset();
    SDL_Quit();  // also closes what SDL opened on the side (the session bus)
    return script.failures() > 0 ? 3 : 0;
}

}  // namespace desktop
