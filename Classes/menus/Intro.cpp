/*
 * Shows a picture while a one-shot timer runs, then replaces itself with one of two scenes. The
 * start count that init updates in PlayerInfo is what skipIntro reads to make the choice.
 */
#include "menus/Intro.h"

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "menus/HelpScene.h"
#include "menus/MoreLayer.h"
#include "records/PlayerInfo.h"
#include "shell/JNIManager.h"

using engine::RefPtr;

RefPtr<engine::Scene> Intro::scene() {
    RefPtr<Intro> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer.get());
    return scene;
}

RefPtr<Intro> Intro::create() {
    RefPtr<Intro> layer(new Intro());
    if (!layer->init()) return nullptr;
    return layer;
}

bool Intro::init() {
    JNIManager::Instance()->cpp2java(JNIType::VERSION_NAME);
    // The record is loaded first, so that this start is counted on top of the stored figures.
    PlayerInfo::Instance()->load();
    PlayerInfo::Instance()->appStart();
    RefPtr<engine::Sprite> picture = engine::Sprite::create("more/Google_800x480_b.png");
    if (picture) {
        picture->setPosition(240, 400);
        addChild(picture.get());
    }
    // Scheduled even when the picture is missing, since this timer is the only way on from this
    // scene.
    scheduleOnce([this](float dt) { skipIntro(dt); }, "Intro::skipIntro", kShowSeconds);
    return true;
}

void Intro::skipIntro(float) {
    const int count = PlayerInfo::Instance()->appStartCount();
    engine::log("start count : %d", count);
    bool help = true;
    // Counts up to 3 give the help page without a draw. From 4 on an odd draw gives help and an
    // even one the other pages: 7 leads to help, 8 to MoreLayer.
    if (count > 3) {
        engine::seedRandomFromClock();
        help = engine::random48().next() % 2 != 0;
    }
    RefPtr<engine::Scene> next = help ? HelpScene::scene() : MoreLayer::scene();
    if (next) engine::Director::getInstance()->replaceScene(next.get());
}
