#pragma once

#include "menus/StageListItem.h"

// One reusable button of the numbered stage list: "stage/stage.png" with its
// lock, number and three grade stars (left, middle, right).
struct Item : StageListItem {
    engine::Sprite* star(int i) const { return marks[size_t(i)]; }
};
