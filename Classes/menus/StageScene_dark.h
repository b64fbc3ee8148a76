#pragma once

#include "engine/core/Scene.h"
#include "menus/Item_dark.h"
#include "menus/StageListCore.h"

// The list of the 600 dark-mode stages: the same path as the numbered list
// on a darkened background, each stage with its lock, number and perfect-clear
// marker, and the total of dark-mode points. Dark stage n plays the maze
// DARK_MODE_LEVEL[n - 1].
class StageScene_dark : public StageListCore {
public:
    static const StageListTable kTable;

    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<StageScene_dark> create();

    const char* kind() const override { return "StageScene_dark"; }

    Item_dark* item(int slot) const { return static_cast<Item_dark*>(this->slot(slot)); }

protected:
    StageScene_dark() : StageListCore(kTable) {}

    int recordClearLevel() const override;
    int recordTotal() const override;
    int marksShown(int stage) const override;
    void startStage(int stage) override;
    std::unique_ptr<StageListItem> newItem() const override { return std::make_unique<Item_dark>(); }
};
