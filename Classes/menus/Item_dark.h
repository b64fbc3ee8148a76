#pragma once

#include "menus/StageListItem.h"

// One reusable button of the dark-mode stage list: "stage/darkmode_stage.png"
// with its lock, number and the perfect-clear marker. No stars.
struct Item_dark : StageListItem {
    engine::Sprite* perfect() const { return marks[0]; }
};
