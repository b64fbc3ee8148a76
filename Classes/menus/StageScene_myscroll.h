#pragma once

#include "engine/core/Scene.h"
#include "menus/Item.h"
#include "menus/StageListCore.h"

// The list of the 1000 numbered stages: the winding path with each stage's
// lock, number and stars from the player record, stage 1's tutorial picture
// and the total of stars. A tapped open stage starts its play.
class StageScene_myscroll : public StageListCore {
public:
    static const StageListTable kTable;

    // A new scene holding one new list at z-order 0; null when building fails.
    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<StageScene_myscroll> create();

    const char* kind() const override { return "StageScene_myscroll"; }

    Item* item(int slot) const { return static_cast<Item*>(this->slot(slot)); }

protected:
    StageScene_myscroll() : StageListCore(kTable) {}

    int recordClearLevel() const override;
    int recordTotal() const override;
    int marksShown(int stage) const override;
    void startStage(int stage) override;
    std::unique_ptr<StageListItem> newItem() const override { return std::make_unique<Item>(); }
};
