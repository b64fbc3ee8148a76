#include "overlays/GameoverLayer.h"

engine::RefPtr<GameoverLayer> GameoverLayer::create() {
    return engine::RefPtr<GameoverLayer>(new GameoverLayer());
}
