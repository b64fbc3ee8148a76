// Sections, in order: onStopSignal, hasDisplay, stageListScene, isAssetsDir, loadScript,
//  WindowInput, askForRace, languageFromLocale, languageFromEnvironment, findAssetsDir, DesktopRun,
//  prepare, openSurface, openAudio, launch, robotTouch, touch, autoplayFrame, scriptHooks,
//  frameLoop, shutdown, runDesktop.

#include "Runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "AudioCallLog.h"
#include "DesktopHost.h"
#include "InputRecorder.h"
#include "PopupOpener.h"
#include "RouteWalker.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "ShowcaseScene.h"
#include "Soak.h"
#include "app/AppDelegate.h"
#include "engine/app/Application.h"
#include "engine/app/GlView.h"
#include "engine/core/Director.h"
#include "engine/core/SceneDump.h"
#include "engine/core/TextureCache.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/AudioOutput.h"
#include "engine/platform/AudioPlayer.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/Picture.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/platform/sdl/SdlAudioOutput.h"
#include "engine/platform/sdl/WindowEvents.h"
#include "engine/platform/sdl/WindowSurface.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "menus/GPlusPopup.h"
#include "menus/StageScene_dark.h"
#include "menus/StageScene_myscroll.h"
#include "online/CRecInfo.h"
#include "online/DownloadClient.h"
#include "play/GameScene.h"
#include "play/PlayLauncher.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/JNIManager.h"

#ifndef GAME_BUILD_PREPARED_DIR
#define GAME_BUILD_PREPARED_DIR ""
#endif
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

// A window needs an X11 or Wayland display; without one SDL would fall back
// to a surface nobody sees. An explicit SDL_VIDEODRIVER is taken as asked.
bool hasDisplay() {
    for (const char* var : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

// A stage list as the main menu opens it: the play mode first, then the list.
engine::RefPtr<engine::Scene> stageListScene(bool dark) {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(dark ? GameMode::DARK : GameMode::STAGE);
    gm->setNetWork(false);
    return dark ? StageScene_dark::createScene() : StageScene_myscroll::createScene();
}

bool isAssetsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "leveldata", ec);
}

bool loadScript(const std::string& path, std::vector<ScriptCommand>& out) {
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(path, data)) {
        ENGINE_LOG_ERROR("cannot read the script %s", path.c_str());
        return false;
    }
    std::string error;
    if (!parseScript(std::string(data.begin(), data.end()), out, error)) {
        ENGINE_LOG_ERROR("%s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Mouse, keys and window events of a window run.
class WindowInput {
public:
    WindowInput(engine::WindowSurface& window, engine::GlView& view, DesktopHost& host,
                InputRecorder& recorder)
        : window_(window), view_(view), host_(host), recorder_(recorder), events_(window, handlers()) {}

    // Handles every pending event; false when the window was closed.
    bool poll() { return events_.poll(); }

    void enterBackground() {
        if (background_) return;
        background_ = true;
        recorder_.background();
        engine::log("runner: entering the background");
        if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
        host_.enterBackground();
    }
    void enterForeground() {
        if (!background_) return;
        background_ = false;
        recorder_.foreground();
        engine::log("runner: returning to the foreground");
        if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
        host_.enterForeground();
    }

private:
    static engine::TouchDispatcher& touches() { return Director::getInstance()->getTouchDispatcher(); }

    engine::WindowEvents::Handlers handlers() {
        engine::WindowEvents::Handlers h;
        h.touch = [this](engine::WindowEvents::Touch phase, float x, float y) {
            // Window pixels (origin top left) to design points.
            const Vec2 p = Director::getInstance()->convertWindowToDesign(Vec2(x, y));
            recorder_.touch(phase == engine::WindowEvents::Touch::Down   ? ScriptPlayer::TouchPhase::Down
                            : phase == engine::WindowEvents::Touch::Move ? ScriptPlayer::TouchPhase::Move
                                                                         : ScriptPlayer::TouchPhase::Up,
                            p);
            if (phase == engine::WindowEvents::Touch::Down) touches().touchBegan(0, p);
            if (phase == engine::WindowEvents::Touch::Move) touches().touchMoved(0, p);
            if (phase == engine::WindowEvents::Touch::Up) touches().touchEnded(0, p);
        };
        h.back = [this] {
            recorder_.back();
            Director::getInstance()->keyBackClicked();
        };
        h.resized = [this] { view_.setFrameSize(float(window_.pixelWidth()), float(window_.pixelHeight())); };
        h.focused = [this](bool focused) {
            focused_ = focused;
            if (focused)
                enterForeground();
            else
                enterBackground();
        };
        return h;
    }

    engine::WindowSurface& window_;
    engine::GlView& view_;
    DesktopHost& host_;
    InputRecorder& recorder_;
    engine::WindowEvents events_;
    bool focused_ = true;
    bool background_ = false;
};

// The race set-up of the main menu's and the online-service panel's race
// buttons: a stage-mode race from the start gate on a random race level, the
// opponent present, the maze kind, then the request.
void askForRace(const std::string& kind) {
    GPlusPopup::prepareRace();
    GPlusPopup::sendMapKind();
    JNIManager::Instance()->cpp2java(kind == "invite"        ? JNIType::MULTI_INVITE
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

namespace {

// One run of the desktop runner, in the order the steps happen: prepare (files
// and script), open the surface (GL view, audio), launch (the host stand-in,
// the services, the first scene), the frame loop, shutdown. A step that fails
// gives the exit status; what was made so far goes with the object.
class DesktopRun {
public:
    explicit DesktopRun(const RunnerOptions& o) : o_(o) {}
    ~DesktopRun() {
        if (clock_) engine::setClock(nullptr);
    }
    DesktopRun(const DesktopRun&) = delete;
    DesktopRun& operator=(const DesktopRun&) = delete;

    // Writable directory, content search path and the script. Exit status or 0.
    int prepare();
    // The window or off-screen surface, the shared GL view on it.
    int openSurface();
    // The mixer and its output: the audio device in a window, the null output
    // on the frame clock headless (or without a device); --audio-out, --audio-log.
    int openAudio();
    // What the Android host does before the first frame, then the launch.
    int launch();
    // Frames until the game ends, the script is done or a stop is asked for.
    void frameLoop();
    // Tears down with the context current; the exit status of the run.
    int shutdown();

private:
    ScriptPlayer::Hooks scriptHooks();
    // A touch of the script or the route robot, as a finger's would reach the game.
    void touch(ScriptPlayer::TouchPhase phase, Vec2 p);
    RouteWalker::Touch robotTouch();  // phase 0 down, 1 move, 2 up
    // --autoplay and --soak after each frame (its CPU and wall time).
    void autoplayFrame(double cpuSeconds, double wallSeconds);

    const RunnerOptions& o_;
    std::vector<ScriptCommand> commands_;
    std::unique_ptr<engine::GlSurface> surface_;
    engine::WindowSurface* window_ = nullptr;
    std::unique_ptr<engine::GlView> view_;
    std::unique_ptr<engine::Mixer> mixer_;
    std::unique_ptr<engine::AudioOutput> audioOutput_;
    engine::NullAudioOutput* frameClockAudio_ = nullptr;  // audioOutput_ when it follows the frames
    std::unique_ptr<AudioCallLog> audioLog_;
    uint64_t framesDrawn_ = 0;
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<WindowInput> input_;
    std::unique_ptr<ScriptPlayer> script_;
    RouteWalker walker_;  // the script's walk
    InputRecorder recorder_;
    bool quit_ = false;
    RouteWalker robot_;                          // --autoplay and --soak
    const void* walkerIdle_ = nullptr;           // the scene on which the robot gave up
    long resultFrames_ = 0;                      // frames the result overlay has stood (headless autoplay)
    std::unique_ptr<Soak> soak_;                 // --soak
    std::unique_ptr<engine::FixedClock> clock_;  // --clock: the game's clock, moved on by each frame's dt
};

int DesktopRun::prepare() {
    const RunnerOptions& o = o_;
    engine::LogLevel level = engine::LogLevel::Info;
    if (engine::parseLogLevel(o.logLevel, level)) engine::setLogLevel(level);
    if (o.clockSeconds >= 0) {
        clock_ = std::make_unique<engine::FixedClock>();
        clock_->setSeconds(static_cast<std::time_t>(o.clockSeconds));
        engine::setClock(clock_.get());
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!o.dataDir.empty()) {
        if (!engine::makeDirectories(o.dataDir)) {
            ENGINE_LOG_ERROR("cannot create the data directory %s", o.dataDir.c_str());
            return 1;
        }
        files->setWritablePath(o.dataDir);
    }
    if (!o.packageFile.empty()) {
        // As on a phone: the content is the package's "assets/" folder, read in place.
        files->setSearchPaths({});
        if (!files->addSearchPackage(o.packageFile, "assets/")) return 1;
        engine::log("runner: content from %s, writable directory %s", files->getSearchPaths().front().c_str(),
                    files->getWritablePath().c_str());
    } else {
        std::string assets = o.assetsDir;
        if (assets.empty()) assets = findAssetsDir("", fs::read_symlink("/proc/self/exe").string());
        std::string assetsSlash = assets.empty() || assets.back() == '/' ? assets : assets + "/";
        files->setSearchPaths({assetsSlash});
        // The build's prepared variants belong to the content of this source tree.
        std::error_code ec;
        if (fs::weakly_canonical(fs::path(assets), ec) ==
            fs::weakly_canonical(fs::path(GAME_SOURCE_ASSETS_DIR), ec))
            engine::setPreparedPictures(assetsSlash, GAME_BUILD_PREPARED_DIR);
        engine::log("runner: content from %s, writable directory %s", assetsSlash.c_str(),
                    files->getWritablePath().c_str());
    }

    if (!o.scriptFile.empty() && !loadScript(o.scriptFile, commands_)) return 1;
    if (!o.recordFile.empty() &&
        !recorder_.open(o.recordFile,
                        "input recorded by: tunnelry " + o.commandLine +
                            "\nreplay: tunnelry --headless --fixed-dt --script THIS_FILE with the "
                            "same options and data directory contents"))
        return 1;
    return 0;
}

int DesktopRun::openSurface() {
    const RunnerOptions& o = o_;
    if (o.nullRenderer) {
        // Frames are built and not drawn: no window, no GL context, no shaders.
        if (!o.headless) engine::log("runner: --renderer null draws nothing, so no window is opened");
        view_ = std::make_unique<engine::GlView>(engine::Size(float(o.width), float(o.height)),
                                                 std::make_unique<engine::NullRenderer>());
        engine::GlView::setShared(view_.get());
        return 0;
    }
    // The surface and the shared GL view on it.
    if (o.headless) {
        surface_ = engine::HeadlessSurface::create(o.width, o.height);
    } else {
        if (!hasDisplay()) {
            std::fprintf(stderr,
                         "tunnelry: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                         "Run it headless instead, for example:\n"
                         "  ./run.sh --headless --fixed-dt --script s.txt --data-dir /tmp/save\n"
                         "or give it a virtual display: xvfb-run ./run.sh\n");
            return 4;
        }
        auto w = engine::WindowSurface::create("Tunnelry", o.width, o.height, true);
        window_ = w.get();
        surface_ = std::move(w);
    }
    if (!surface_ || !surface_->makeCurrent()) {
        engine::log(o.headless ? "runner: no off-screen GL ES 2 surface"
                               : "runner: no window with GL ES 2 (try --headless)");
        return 1;
    }
    std::vector<std::string> hidden;
    if (o.losslessPictures) hidden.push_back("GL_OES_compressed_ETC1_RGB8_texture");
    view_ = std::make_unique<engine::GlView>(surface_.get(), hidden);
    engine::GlView::setShared(view_.get());
    return 0;
}

int DesktopRun::openAudio() {
    const RunnerOptions& o = o_;
    mixer_ = std::make_unique<engine::Mixer>();
    if (!o.headless) {
        audioOutput_ = engine::SdlAudioOutput::open(*mixer_);
        if (!audioOutput_) engine::log("runner: no audio device, sound is silent");
    }
    if (!audioOutput_) {
        auto null = std::make_unique<engine::NullAudioOutput>(*mixer_);
        frameClockAudio_ = null.get();
        audioOutput_ = std::move(null);
    }
    if (!o.audioOut.empty()) {
        auto capture = engine::WavWriter::create(o.audioOut, audioOutput_->sampleRate());
        if (!capture) return 1;
        audioOutput_->setCapture(std::move(capture));
    }
    if (!o.audioLog.empty()) {
        engine::AudioOutput* output = audioOutput_.get();
        audioLog_ = std::make_unique<AudioCallLog>(*mixer_, [output] { return output->framesPulled(); });
        engine::setAudioPlayer(audioLog_.get());
    } else {
        engine::setAudioPlayer(mixer_.get());
    }
    return 0;
}

int DesktopRun::launch() {
    const RunnerOptions& o = o_;
    DesktopHost::Options hostOptions;
    hostOptions.country = o.country;
    hostOptions.raceHost = o.raceHost;
    hostOptions.racePort = o.racePort;
    hostOptions.player = o.player;
    hostOptions.inviteFriend = o.inviteFriend;
    host_ = std::make_unique<DesktopHost>(hostOptions);
    host_->install();
    if (!o.bridgeLog.empty() && !host_->setLogFile(o.bridgeLog)) return 1;

    // What the platform reports as the device language (read at launch).
    const std::string language = o.language.empty() ? languageFromEnvironment() : o.language;
    AppDelegate::setDeviceLanguage(language == "kr" ? "ko" : language == "jp" ? "ja" : "en");
    if (!o.updateHost.empty() && !CRecInfo::setServiceAddress(o.updateHost, o.updatePort)) {
        ENGINE_LOG_ERROR("runner: refused update server %s", o.updateHost.c_str());
        return 1;
    }
    if (!o.downloadHost.empty()) More_SetDLServer(o.downloadHost.c_str(), o.downloadPort);

    // The launch shows the intro, which goes on to the help or the
    // cross-promotion pages and the main menu. A play asked for on the command
    // line opens once the launch is done, as the main menu would open it.
    const bool openPlayFirst = !o.playMode.empty() && !o.showcase;
    const GameMode::Type playMode = o.playMode == "timeattack" ? GameMode::TIME_ATTACK
                                    : o.playMode == "dark"     ? GameMode::DARK
                                                               : GameMode::STAGE;
    const int playLevel = o.playLevel;
    if (o.showcase) {
        AppDelegate::setFirstScene([] {
            PlayerInfo::Instance()->load();  // a play opened from it saves over the stored record
            return createShowcaseScene();
        });
    } else {
        AppDelegate::setFirstScene(nullptr);
    }
    // A stage list likewise (--stages, --stages dark).
    const bool openListFirst = !openPlayFirst && !o.stageList.empty() && !o.showcase;
    const bool darkList = o.stageList == "dark";

    // What the Android renderer does when its surface exists.
    AppDelegate::rendererInit(surface_ ? surface_->pixelWidth() : o.width,
                              surface_ ? surface_->pixelHeight() : o.height);
    if (openPlayFirst && !openPlay(playMode, playLevel)) {
        ENGINE_LOG_ERROR("runner: cannot open the play");
        return 1;
    }
    if (openListFirst) {
        engine::RefPtr<engine::Scene> list = stageListScene(darkList);
        if (!list) {
            ENGINE_LOG_ERROR("runner: cannot open the stage list");
            return 1;
        }
        Director::getInstance()->replaceScene(list.get());
    }
    if (!o.race.empty()) {
        // The race is asked for as the main menu's race buttons ask for it,
        // once the service has been reached.
        if (!host_->raceLink() || !host_->raceLink()->waitConnected(5.0))
            ENGINE_LOG_WARNING("runner: the race service does not answer; asking anyway");
        askForRace(o.race);
    }
    if (o.soak) {
        SoakPlan plan;
        plan.firstStage = o.soakFirstStage;
        plan.lastStage = o.soakLastStage;
        plan.firstDark = o.soakFirstDark;
        plan.lastDark = o.soakLastDark;
        soak_ = std::make_unique<Soak>(plan, engine::FileUtils::getInstance()->getWritablePath(),
                                       robotTouch(), [this] { return robot_.frame(0, robotTouch()); });
    }
    return 0;
}

RouteWalker::Touch DesktopRun::robotTouch() {
    return [this](int phase, Vec2 at) {
        touch(phase == 0   ? ScriptPlayer::TouchPhase::Down
              : phase == 1 ? ScriptPlayer::TouchPhase::Move
                           : ScriptPlayer::TouchPhase::Up,
              at);
    };
}

void DesktopRun::touch(ScriptPlayer::TouchPhase phase, Vec2 p) {
    recorder_.touch(phase, p);
    engine::TouchDispatcher& t = Director::getInstance()->getTouchDispatcher();
    if (phase == ScriptPlayer::TouchPhase::Down) t.touchBegan(0, p);
    if (phase == ScriptPlayer::TouchPhase::Move) t.touchMoved(0, p);
    if (phase == ScriptPlayer::TouchPhase::Up) t.touchEnded(0, p);
}

void DesktopRun::autoplayFrame(double cpuSeconds, double wallSeconds) {
    if (soak_) {
        if (!soak_->afterFrame(cpuSeconds, wallSeconds)) quit_ = true;
        return;
    }
    if (!o_.autoplay) return;
    const void* scene = Director::getInstance()->getRunningScene();
    if (scene != walkerIdle_) {
        walkerIdle_ = nullptr;
        const bool ended = robot_.frame(0, robotTouch());
        // Off the route (a finger took the marker elsewhere): wait for the next play.
        if (ended && !GameManager::Instance()->isFinishGame()) walkerIdle_ = scene;
    }
    // A headless run with nothing else to do ends once the result has stood 2 s.
    if (o_.headless && o_.scriptFile.empty()) {
        resultFrames_ = playShowsResult() ? resultFrames_ + 1 : 0;
        if (resultFrames_ > 120) quit_ = true;
    }
}

ScriptPlayer::Hooks DesktopRun::scriptHooks() {
    ScriptPlayer::Hooks hooks;
    hooks.touch = [this](ScriptPlayer::TouchPhase phase, Vec2 p) { touch(phase, p); };
    hooks.back = [this] {
        recorder_.back();
        Director::getInstance()->keyBackClicked();
    };
    hooks.shot = [this](const std::string& file) {
        if (!surface_) engine::log("runner: no picture of %s: --renderer null draws nothing", file.c_str());
        return surface_ && engine::saveScreenshot(*surface_, file);
    };
    hooks.dump = [](const std::string& file) {
        return engine::writeFileAtomic(file, engine::dumpRunningScene() + "\n");
    };
    hooks.background = [this] {
        if (input_) return input_->enterBackground();
        recorder_.background();
        engine::log("runner: entering the background");
        if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
        host_->enterBackground();
    };
    hooks.foreground = [this] {
        if (input_) return input_->enterForeground();
        recorder_.foreground();
        engine::log("runner: returning to the foreground");
        if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
        host_->enterForeground();
    };
    hooks.quit = [this] { quit_ = true; };
    hooks.host = [this](int code, const std::vector<std::string>& args) {
        recorder_.host(code, args);
        if (!host_->inject(code, args))
            ENGINE_LOG_WARNING("runner: host message %d does not take these arguments", code);
    };
    hooks.walk = [this, touch = hooks.touch](int runs) {
        return walker_.frame(runs, [&touch](int phase, Vec2 at) {
            touch(phase == 0   ? ScriptPlayer::TouchPhase::Down
                  : phase == 1 ? ScriptPlayer::TouchPhase::Move
                               : ScriptPlayer::TouchPhase::Up,
                  at);
        });
    };
    hooks.until = [](const std::string& condition) {
        if (condition == "play") return playTakesTouches();
        if (condition == "choice") return choicePopupShows();
        return playShowsResult();
    };
    hooks.popup = [](const std::string& kind, int type) { openPopup(kind, type); };
    return hooks;
}

void DesktopRun::frameLoop() {
    const RunnerOptions& o = o_;
    Director* director = Director::getInstance();
    if (window_) input_ = std::make_unique<WindowInput>(*window_, *view_, *host_, recorder_);
    script_ = std::make_unique<ScriptPlayer>(std::move(commands_), scriptHooks(), o.fixedDt);
    const bool scripted = !o.scriptFile.empty();

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    using Clock = std::chrono::steady_clock;
    const bool paced = !(o.headless && o.fixedDt);
    Clock::time_point last = Clock::now(), nextFrame = last;
    double statTime = 0;
    uint64_t statFrames = 0;
    while (!director->isEnded()) {
        if (quit_ || g_stopRequested || (input_ && !input_->poll())) {
            director->end();
            quit_ = true;
        }
        const Clock::time_point now = Clock::now();
        float dt = o.fixedDt ? 1.0f / 60 : std::min(0.25f, std::chrono::duration<float>(now - last).count());
        last = now;
        if (clock_) clock_->advanceSeconds(dt);

        const Clock::time_point start = Clock::now();
        timespec cpuStart{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
        view_->drawFrame(dt);
        if (director->isEnded()) break;
        recorder_.frameDrawn();
        statTime += std::chrono::duration<double>(Clock::now() - start).count();
        if (o.stats && ++statFrames == 60) {
            const engine::RenderStats& s = view_->getRenderer().stats();
            engine::log("stats: %.2f ms a frame, %u draw calls, %u vertices, %u passes", statTime / 60 * 1000,
                        s.drawCalls, s.vertices, s.targetPasses);
            statFrames = 0;
            statTime = 0;
        }
        if (scripted && !quit_) {
            script_->afterFrame(dt);
            if (script_->finished() && o.headless) quit_ = true;
        }
        view_->present();
        if (!quit_) {
            timespec cpuEnd{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
            autoplayFrame(
                double(cpuEnd.tv_sec - cpuStart.tv_sec) + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) * 1e-9,
                std::chrono::duration<double>(Clock::now() - start).count());
        }

        // The sound of this frame: what the frame asked for is heard from here.
        if (frameClockAudio_) frameClockAudio_->advance(dt);
        ++framesDrawn_;
        if (audioLog_) audioLog_->setFrame(framesDrawn_);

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
    if (soak_) soak_->report();
    engine::log("runner: the game ended");
    recorder_.close();
}

int DesktopRun::shutdown() {
    // Tear down with the context current, so GL objects go with their owners.
    if (surface_) surface_->makeCurrent();
    Director::getInstance()->reset();
    engine::TextureCache::getInstance()->removeAllTextures();
    delete engine::Application::getInstance();
    AppDelegate::setFirstScene(nullptr);
    game_flow::setStartScene(nullptr);
    view_->detachFromDirector();
    engine::GlView::setShared(nullptr);
    view_.reset();
    engine::setAudioPlayer(nullptr);
    audioOutput_.reset();  // its thread stops pulling first
    mixer_.reset();
    const bool audioLogWritten = !audioLog_ || audioLog_->close(o_.audioLog);
    host_->uninstall();
    surface_.reset();
    engine::quitSdl();  // also closes what SDL opened on the side (the session bus)
    if (soak_ && (soak_->failures() > 0 || !soak_->memoryFlat() || !soak_->finished())) return 5;
    if (!audioLogWritten) return 1;
    return script_->failures() > 0 ? 3 : 0;
}

}  // namespace

int runDesktop(const RunnerOptions& o) {
    DesktopRun run(o);
    if (int status = run.prepare()) return status;
    if (int status = run.openSurface()) return status;
    if (int status = run.openAudio()) return status;
    if (int status = run.launch()) return status;
    run.frameLoop();
    return run.shutdown();
}

}  // namespace desktop
