#include "app/AppDelegate.h"

#include <csignal>
#include <cstring>

#include "GameSettings.h"
#include "engine/app/GlView.h"
#include "engine/core/Director.h"
#include "engine/platform/AudioPlayer.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "menus/Intro.h"
#include "menus/Mainmenu.h"
#include "online/CRecInfo.h"
#include "online/DownloadClient.h"
#include "play/PlayLauncher.h"
#include "records/GameManager.h"
#include "shell/JNIManager.h"
#include "shell/StringUtil.h"

namespace {

AppDelegate::SceneFactory& firstScene() {
    static AppDelegate::SceneFactory factory;
    return factory;
}

std::string& deviceLanguage() {
    static std::string language = "en";
    return language;
}

}  // namespace

AppDelegate::~AppDelegate() {
    More_CloseDLSvr();
}

bool AppDelegate::rendererInit(int width, int height) {
    return engine::initRenderer(width, height, [] { return new AppDelegate(); });
}

void AppDelegate::setFirstScene(SceneFactory factory) {
    firstScene() = std::move(factory);
}

void AppDelegate::setDeviceLanguage(const std::string& language) {
    deviceLanguage() = language;
}

const char* AppDelegate::gameLanguageFor(const std::string& deviceLanguage) {
    const std::string code = deviceLanguage.substr(0, deviceLanguage.find_first_of("_-.@"));
    if (code == "ko") return "kr";
    if (code == "ja") return "jp";
    return "en";
}

bool AppDelegate::applicationDidFinishLaunching() {
    JNIManager::Instance();  // installs the records' link to the host
    engine::Director* director = engine::Director::getInstance();
    engine::GlView::getShared()->attachToDirector();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    director->setContentScaleFactor(kDesignHeight / 800.0f);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    // Retry, next and restart in the overlays open a new play scene; every
    // way back to the main menu and the host's race start come to the menu.
    installPlaySceneFlow();
    Mainmenu::installFlow();

    // Temporary files of writes a killed process left behind.
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    if (!writable.empty()) engine::removeStaleTempFiles(writable);

    // The intro loads the player record and counts the start when it is built.
    engine::RefPtr<engine::Scene> scene;
    if (firstScene()) scene = firstScene()();
    if (!scene) scene = Intro::scene();
    if (!scene) scene = engine::Scene::create();
    director->pushScene(scene.get());

    JNIManager::Instance()->cpp2java(JNIType::MY_COUNTRY);
    CRecInfo::sharedInstance()->ConnectURL(CRecInfo::serviceUrl().c_str(), CRecInfo::kLaunchPhone);
    GameManager* gm = GameManager::Instance();
    gm->setLanguage(gameLanguageFor(deviceLanguage()));
    More_ConnectDLSvr(settings::kAppPackage, 4, 1, std::strcmp(gm->getMyCountry(), "kr") == 0 ? 1 : 0);
    StringUtil::instance()->loadTxt(gm->getLanguage());
    gm->makeRandomMapLevel();

    // Writes to a closed socket must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::drainSaves();  // every save on disk before the process may be ended
    engine::audio().pauseBackgroundMusic();
    engine::audio().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::audio().resumeBackgroundMusic();
    engine::audio().resumeAllEffects();
}
