#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

// The first scene: the publisher's picture for 3 s. Building it asks the host
// for the version name, loads the player record and counts this start; then
// skipIntro goes on to the help pages (the first three starts, later at
// random) or to the cross-promotion pages. It takes no touches and no keys.
class Intro : public engine::Layer {
public:
    static constexpr float kShowSeconds = 3.0f;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Intro> create();

    void skipIntro(float dt);

protected:
    Intro() = default;
    bool init();
};
