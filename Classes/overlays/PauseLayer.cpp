#include "overlays/PauseLayer.h"

#include "engine/core/Director.h"
#include "records/GameManager.h"

engine::RefPtr<PauseLayer> PauseLayer::create() {
    return engine::RefPtr<PauseLayer>(new PauseLayer());
}

PauseLayer::PauseLayer() {
    if (!GameManager::Instance()->isNetWork()) engine::Director::getInstance()->pause();
}

PauseLayer::~PauseLayer() {
    if (!GameManager::Instance()->isNetWork()) {
        engine::Director::getInstance()->resume();
        GameManager::Instance()->resume_app();
    }
}
