/*
 * Builds scene nodes, reading the content size from the director in the constructor, so the
 * director must be available first.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace engine {

RefPtr<Scene> Scene::create() {
    return RefPtr<Scene>(new Scene());
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::getInstance()->getDesignResolutionSize());
}

}  // namespace engine
