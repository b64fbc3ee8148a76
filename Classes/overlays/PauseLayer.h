#pragma once

#include "engine/core/Layer.h"

// Stand-in for the pause overlay until the real one lands: it pauses the
// director while it exists (not in a race) and resumes it when destroyed.
class PauseLayer : public engine::Layer {
public:
    static engine::RefPtr<PauseLayer> create();

protected:
    PauseLayer();
    ~PauseLayer() override;
};
