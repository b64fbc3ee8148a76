#pragma once

#include "engine/core/Layer.h"

// Stand-in for the result overlay until the real one lands.
class GameoverLayer : public engine::Layer {
public:
    static engine::RefPtr<GameoverLayer> create();

protected:
    GameoverLayer() = default;
};
