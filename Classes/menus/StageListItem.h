#pragma once

#include <array>

#include "engine/core/Sprite.h"
#include "menus/StageNumberLabel.h"

// One reusable button of a stage list window: the nodes that show one stage
// on the path. The nodes belong to the scene graph (batches and the layer);
// the record only points at them and is owned by the list scene.
struct StageListItem {
    static constexpr int kMaxMarks = 3;

    virtual ~StageListItem() = default;

    // Its tag is 0 and its user value the stage number it shows.
    engine::Sprite* button = nullptr;
    engine::Sprite* lock = nullptr;
    StageNumberLabel* label = nullptr;  // a Label, "Arial" 30, red
    // Grade or perfect-clear marks, shown from the first: stars or the marker.
    std::array<engine::Sprite*, kMaxMarks> marks{};
    int markCount = 0;
    // Path lines, present only on slots that are a multiple of 8 (null elsewhere).
    engine::Sprite* lowerConnector = nullptr;
    engine::Sprite* lowerRowLine = nullptr;
    engine::Sprite* upperConnector = nullptr;
    engine::Sprite* upperRowLine = nullptr;

    int stage() const { return button ? int(button->getUserData()) : 0; }
    bool hasPathLines() const { return lowerRowLine != nullptr; }
};
