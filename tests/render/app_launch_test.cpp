/*
 * Runs the application launch on a headless surface and checks what it leaves behind: director
 * settings, the first scene, the loaded player record, the language, removed temporary files and a
 * download that can be stopped. The fixture prepares a current surface, a shared view and a
 * first-scene factory, and each of its tests then calls AppDelegate::rendererInit. The launch
 * changes objects that outlive a test, such as the director and the Application instance, so the
 * tear-down undoes this in a set order. The language table at the end needs no launch.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "GameSettings.h"
#include "app/AppDelegate.h"
#include "engine/app/Application.h"
#include "engine/app/GlView.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/render/gl/GlRenderer.h"
#include "online/DownloadClient.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/StringUtil.h"
#include "tests/support/FreshGame.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

// The launch as the platform runs it: a surface, the shared view on it, then
// the renderer initialisation with the surface size.
class AppLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::FreshGame::reset();
        surface_ = HeadlessSurface::create(600, 900);
        ASSERT_NE(surface_, nullptr);
        ASSERT_TRUE(surface_->makeCurrent());
        view_ = std::make_unique<GlView>(surface_.get());
        GlView::setShared(view_.get());
        // The factory captures this, so it must not stay installed once the fixture is gone;
        // TearDown replaces it with null.
        AppDelegate::setFirstScene([this] {
            ++scenesMade_;
            first_ = Scene::create();
            return first_;
        });
    }
    // The director is reset first, while the view and the surface still exist. The view is
    // detached and unshared before it is destroyed, so that neither the director nor the shared
    // pointer is left referring to it.
    void TearDown() override {
        AppDelegate::setDeviceLanguage("en");
        rt_.director().reset();
        delete Application::getInstance();
        AppDelegate::setFirstScene(nullptr);
        view_->detachFromDirector();
        GlView::setShared(nullptr);
        rt_.director().setFrameConsumer(&rt_.renderer());
        view_.reset();
        // The launch started the update and download clients.
        testing_support::FreshGame::reset();
    }

    // Members are destroyed in reverse order: the runtime outlives the rest, and the surface
    // outlives the view that was built on its raw pointer.
    testing_support::TestRuntime rt_;
    std::unique_ptr<HeadlessSurface> surface_;
    std::unique_ptr<GlView> view_;
    RefPtr<Scene> first_;
    int scenesMade_ = 0;
};

TEST_F(AppLaunchTest, FirstInitialisationLaunchesTheGameOnTheView) {
    Director& d = rt_.director();
    // Both values differ from what the launch sets, so the checks below show that it writes them
    // and does not merely find them.
    d.setAnimationInterval(0.5);
    d.setDisplayStats(true);
    ASSERT_EQ(Application::getInstance(), nullptr);
    EXPECT_TRUE(AppDelegate::rendererInit(600, 900));
    ASSERT_NE(Application::getInstance(), nullptr);
    EXPECT_EQ(GlView::getDirectorView(), view_.get());
    EXPECT_EQ(d.getFrameConsumer(), &view_->getRenderer());
    EXPECT_EQ(d.getFrameSize(), Size(600, 900));
    EXPECT_EQ(d.getDesignResolutionSize(), Size(480, 800));
    EXPECT_EQ(d.getResolutionPolicy(), ResolutionPolicy::ShowAll);
    EXPECT_FLOAT_EQ(d.getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(d.isDisplayStats());
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
    // Show-all in 600 x 900: scale 1.25, the design area 600 x 1000 does not
    // fit, so 540 x 900 centred.
    EXPECT_EQ(d.getViewportRect(), Rect(30, 0, 540, 900));
    view_->drawFrame(1.0f / 60);
    EXPECT_EQ(d.getRunningScene(), first_.get());
    EXPECT_EQ(scenesMade_, 1);
}

TEST_F(AppLaunchTest, SecondInitialisationKeepsTheRunningGame) {
    ASSERT_TRUE(AppDelegate::rendererInit(600, 900));
    view_->drawFrame(1.0f / 60);
    Application* app = Application::getInstance();
    Scene* running = rt_.director().getRunningScene();

    // False marks a repeated initialisation. The Application and the scene must stay the same
    // objects, and the factory count stays at 1 even after another frame.
    EXPECT_FALSE(AppDelegate::rendererInit(600, 900));
    view_->drawFrame(1.0f / 60);
    EXPECT_EQ(Application::getInstance(), app);
    EXPECT_EQ(rt_.director().getRunningScene(), running);
    EXPECT_EQ(scenesMade_, 1);
    ASSERT_NE(view_->getGlRenderer(), nullptr);
    EXPECT_TRUE(view_->getGlRenderer()->isReady());
}

TEST_F(AppLaunchTest, BackgroundPausesAndForegroundResumesMusicAndEffects) {
    ASSERT_TRUE(AppDelegate::rendererInit(600, 900));
    audio().playBackgroundMusic("sound/ogg/bgm.ogg", true);
    rt_.audio().calls.clear();
    Application::getInstance()->applicationDidEnterBackground();
    EXPECT_EQ(rt_.audio().calls, (std::vector<std::string>{"pauseBgm", "pauseEffects"}));
    EXPECT_FALSE(rt_.director().isPaused()) << "the engine keeps running in the background";
    rt_.audio().calls.clear();
    Application::getInstance()->applicationWillEnterForeground();
    EXPECT_EQ(rt_.audio().calls, (std::vector<std::string>{"resumeBgm", "resumeEffects"}));
}

TEST_F(AppLaunchTest, LaunchShowsTheIntroWhichLoadsTheRecordAndSetsUpTheGame) {
    // A record stored by an earlier run.
    UserDefault::destroyInstance();
    UserDefault::getInstance()->setIntegerForKey("clearLevel", 17);
    UserDefault::getInstance()->setIntegerForKey("appStartCounter", 4);
    ASSERT_TRUE(UserDefault::getInstance()->flush());
    // Dropping the instance after the flush, and resetting PlayerInfo below, means the 17 and the
    // 4 + 1 = 5 starts can only come from the stored record.
    UserDefault::destroyInstance();
    PlayerInfo::Instance()->resetToInitialValues();
    StringUtil::instance()->clear();

    AppDelegate::setFirstScene(nullptr);  // the real first scene: the intro
    AppDelegate::setDeviceLanguage("ja_JP.UTF-8");
    testing_support::RecordingHost host;
    ASSERT_TRUE(AppDelegate::rendererInit(600, 900));

    EXPECT_EQ(PlayerInfo::Instance()->getClearLevel(), 17);
    EXPECT_EQ(PlayerInfo::Instance()->appStartCount(), 5);  // this start counted
    ASSERT_GE(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].code, 79);  // the intro asks for the version name first
    EXPECT_EQ(host.messages[1].code, 72);  // then the launch asks for the country
    EXPECT_STREQ(GameManager::Instance()->getLanguage(), "jp");
    EXPECT_TRUE(StringUtil::instance()->hasText("QUIT_APPLICATION"));
    const int raceLevel = GameManager::Instance()->getCurrentLevel();
    EXPECT_GE(raceLevel, 51);
    EXPECT_LE(raceLevel, 250);
    view_->drawFrame(1.0f / 60);
    EXPECT_NE(rt_.findByImage("more/Google_800x480_b.png"), nullptr) << "the intro picture is shown";
}

// A download server that takes the connection and never answers.
class SilentServer {
public:
    // Port 0 from the zeroed address lets the system choose a free port, which getsockname reads
    // back. If a step fails, port_ stays 0, which the test asserts against. Clients connect
    // through the listen backlog, so no accept call is needed.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The launch removes what interrupted atomic writes left; the end of the
// application stops the download refresh and joins its thread.
TEST_F(AppLaunchTest, LaunchRemovesStaleTemporaryFilesAndTheEndStopsTheDownload) {
    const std::string dir = rt_.writablePath();
    const char* stale[] = {"UserDefault.kv.tmp.4242.0", "leveldata.dat.tmp.1.17"};
    // A stale name ends in ".tmp." and two numbers. These each miss that: no ".tmp." at all, text
    // in place of numbers, one number only, and a second part "2b" that is not all digits.
    const char* kept[] = {"a.png", "notes.tmp.txt", "x.tmp.12", "y.tmp.1.2b"};
    for (const char* n : stale) ASSERT_TRUE(writeFileAtomic(dir + n, std::string("partial")));
    for (const char* n : kept) ASSERT_TRUE(writeFileAtomic(dir + n, std::string("keep")));
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    More_SetDLServer("127.0.0.1", server.port());
    More_SetDLTimeout(5000);
    testing_support::RecordingHost host;
    ASSERT_TRUE(AppDelegate::rendererInit(600, 900));
    for (const char* n : stale) EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir + n)) << n;
    for (const char* n : kept) EXPECT_TRUE(FileUtils::getInstance()->isFileExist(dir + n)) << n;

    EXPECT_TRUE(More_IsRefreshing());  // first launch: the list is fetched
    // The server never replies, so the refresh is still waiting here. The time limit shows that
    // deleting the application interrupts that wait.
    const auto start = std::chrono::steady_clock::now();
    delete Application::getInstance();
    EXPECT_FALSE(More_IsRefreshing());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    More_SetDLServer(nullptr, settings::kDownloadPort);
}

TEST(AppLanguage, DeviceLanguagesMapToTheThreeGameLanguages) {
    // The language code must match as a whole, up to an underscore if there is one: "ko_KR.UTF-8"
    // gives "kr", but "kor" does not. Unlisted languages and the empty string fall back to "en".
    const std::pair<const char*, const char*> cases[] = {
        {"ko", "kr"}, {"ko_KR.UTF-8", "kr"}, {"ja", "jp"}, {"ja_JP", "jp"}, {"en_US", "en"},
        {"fr", "en"}, {"fr_FR.UTF-8", "en"}, {"", "en"},   {"kor", "en"},   {"zh-Hans", "en"},
    };
    for (const auto& c : cases) EXPECT_STREQ(AppDelegate::gameLanguageFor(c.first), c.second) << c.first;
}

}  // namespace
