#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "menus/StageListItem.h"
#include "menus/StageNumberLabel.h"

// What tells the numbered stage list and the dark-mode stage list apart: the
// numbers of their windows and the pictures they show. Everything else is
// the shared StageListCore.
struct StageListTable {
    struct Batch {
        const char* picture;
        int z;
        int capacity;
    };
    // A grade or perfect-clear mark: which of the mark batches holds it and
    // where it sits relative to its button.
    struct Mark {
        int batch;
        float dx, dy;
    };

    int stageCount;        // stages shown: 1 to stageCount
    int buildIndexLimit;   // ⌊clearLevel / 8⌋ above this opens the window at lastIndex
    int lastIndex;         // highest window index
    int raiseWhileAtMost;  // the index is raised only while it is at most this
    float lowerLimit;      // lowest scroll position (the top end of the path)
    float resetRowOffset;  // an animated reset above index 0 leaves -280 x index - this
    int zeroOffsetAbove;   // clear levels above this open with offset 0 (-1: none)
    int music;             // BGM_LIST value
    engine::Color3B backgroundTint;
    const char* buttonPicture;
    const char* lockPicture;
    const char* rowLinePicture;
    const char* connectorPicture;
    std::array<Batch, 2> markBatches;
    int markBatchCount;
    std::array<Mark, StageListItem::kMaxMarks> marks;
    int markCount;
    const char* tutorialPicture;  // null: no tutorial, stage 1 shows its number
    const char* subtitlePicture;
    const char* totalPicture;
};

// A winding path of stages, four to a row, rows alternately left to right and
// right to left, that the player drags and flings; it glides, decays and
// comes to rest at either end. The path is a window of 66 reusable records
// that is re-labelled by groups of eight stages (two rows, 280 points) as the
// path moves, so the same records serve the whole list.
//
// Slot i (0-65) shows stage 8 x index + i - 15 at x = kSlotX[i mod 8] and
// y = 140 x ⌊i / 4⌋ - 490 + the window offset. The scroll position is
// -280 x index + offset while the window follows the finger.
//
// Every slot's nodes (the batches of buttons, locks, marks, path lines and
// numbers, and the tutorial picture) lie on one path node, each at its
// stage's place (y = 140 x ⌊i / 4⌋ - 490 + 280 x index, the same for a stage
// at every index); the path's height is the window offset less 280 x index.
// So a glide moves the path alone and the batches draw their cached vertices
// moved, and a shift of the window moves no node: each slot takes the nodes
// of the slot that showed its stage, and only the eight slots (per group)
// that come round to the other end are re-labelled and placed, which the
// batches rewrite alone. A slot node's own position is therefore on the path;
// onScreen gives where the player sees it.
//
// A tap on an open stage starts it (startStage), a tap on the back button or
// the back key sends the host FULL_AD_SHOW and goes to the main menu 0.4 s
// later; until then no touch selects anything and the back key does nothing.
// Touches that start on the tree or the total board never start a stage.
class StageListCore : public engine::Layer {
public:
    static constexpr int kSlotCount = 66;
    static constexpr float kGroupHeight = 280;
    static constexpr float kRowHeight = 140;
    static constexpr float kDragThreshold = 20;
    static constexpr float kResetDuration = 0.5f;
    static constexpr float kGotoMainDelay = 0.4f;
    static constexpr int kResetMoveTag = 0;
    static constexpr int kStageButtonTag = 0;
    static constexpr int kBackButtonTag = 1;
    static constexpr float kVelocityDecay = 0.9f;
    static constexpr float kBoardMargin = 6;
    static const float kSlotX[8];

    using engine::Node::setPosition;

    // --- the window
    // Lays every slot out again at its resting y plus offset (the path at
    // height offset); animated, the path glides there in 0.5 s (above the
    // bottom end lowered by the table's rest row offset, where the position
    // it sets puts the path) and does nothing while such a glide still runs.
    void resetScrollPosition(float offset, bool animate);
    // Puts the slot's button at height y on the screen (the list's space) and
    // its lock, label, marks, path lines (and the tutorial picture on stage 1)
    // with it.
    void setPosition(StageListItem* item, float y);
    void showButton(StageListItem* item, int stage);
    void hideButton(StageListItem* item);
    int getScrollIndex() const { return index_; }
    // One drag step (none while the path glides back to rest); returns the new
    // scroll position.
    float scrollControl();
    // Untints and forgets the selected button.
    void buttonTouchCancel();
    // Replaces the running scene with the main menu.
    void gotoMain(float dt);

    // --- state (tests, benchmarks)
    float getScrollPosition() const { return position_; }
    float getVelocity() const { return velocity_; }
    // Starts a glide as a lifted finger would leave it.
    void setVelocity(float v) { velocity_ = v; }
    bool isMoving() const { return moving_; }
    // The path is gliding back to rest at an end (the animated reset runs).
    bool isGlidingBack() const;
    // The node that carries every slot; its position is the window offset.
    engine::Node* getPath() const { return path_; }
    // Where a node of the list (a slot's button, lock, label, ...) is drawn:
    // its position in the list's own space, the path's move included.
    engine::Vec2 onScreen(const engine::Node* node) const;
    engine::Sprite* getSelected() const { return selected_; }
    const StageListTable& table() const { return table_; }
    StageListItem* slot(int i) const { return items_[size_t(i)].get(); }
    // The slot showing `stage`, or null when it is outside the window.
    StageListItem* slotOfStage(int stage) const;
    engine::Sprite* getBackButton() const { return backButton_; }
    engine::Sprite* getTree() const { return tree_; }
    engine::Sprite* getTotalBoard() const { return totalBoard_; }
    engine::Label* getTotalLabel() const { return totalLabel_; }
    engine::Sprite* getTutorial() const { return tutorial_; }
    // The box a touch is tested against: centred on where the sprite's
    // position lies in the world (on a slot, the path's move included), of
    // its content size.
    static engine::Rect touchBox(const engine::Sprite* sprite);
    // Window index and first offset of a list opened at this clear level.
    static int buildIndex(const StageListTable& table, int clearLevel);
    static float buildOffset(const StageListTable& table, int clearLevel);

    // --- input and frames
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void onKeyBack() override;
    void update(float dt) override;

protected:
    explicit StageListCore(const StageListTable& table);
    ~StageListCore() override;
    bool init();

    // What each list reads from the player record and does with a tap.
    virtual int recordClearLevel() const = 0;
    virtual int recordTotal() const = 0;
    // How many of the marks (from the first) a stage shows.
    virtual int marksShown(int stage) const = 0;
    virtual void startStage(int stage) = 0;
    virtual std::unique_ptr<StageListItem> newItem() const = 0;

private:
    struct ButtonEntry {
        engine::Sprite* sprite;
        int value;  // kStageButtonTag or kBackButtonTag
    };

    float restingY(int slot) const { return kRowHeight * float(slot / 4) + 70 - 560; }
    // Where a slot's button lies on the path: its stage's place, the resting
    // y less the path's height at this index (see pathHeight).
    float placeOnPath(int slot) const { return restingY(slot) + kGroupHeight * float(index_); }
    // The path's height for a window offset: the offset less 280 x index.
    float pathHeight(float offset) const;
    // After the index moved by `groups`, gives each slot the nodes of the slot
    // that showed its stage.
    void shiftWindow(int groups);
    // resetScrollPosition; changedOnly: leaves alone every slot that still
    // shows its stage, when no slot was moved on its own.
    void layOut(float offset, bool animate, bool changedOnly);
    int stageOfSlot(int slot) const { return slot + 8 * index_ - 15; }
    bool inRange(int stage) const { return stage >= 1 && stage <= table_.stageCount; }
    // Stage 1 of a list with a tutorial shows the picture instead of its number.
    bool showsNumber(int stage) const { return stage != 1 || !table_.tutorialPicture; }
    std::string labelFor(int stage) const;
    bool buildSlot(int slot, engine::SpriteBatchNode* lineH, engine::SpriteBatchNode* lineV,
                   engine::SpriteBatchNode* buttons, engine::SpriteBatchNode* locks,
                   const std::vector<engine::SpriteBatchNode*>& markBatches);
    bool buildFrame();
    // The slot's nodes at their places on the path, its button at (x, y).
    void placeSlot(StageListItem* item, float x, float y);
    void moveSlotBy(float dy);
    // The window offset at which the scroll position puts the path.
    float windowOffset() const;
    void placeTutorialOn(const StageListItem* item);
    void goBack();

    const StageListTable& table_;
    int index_ = 0;
    float position_ = 0;
    float velocity_ = 0;
    float buildOffset_ = 0;
    bool moving_ = false;
    bool leaving_ = false;    // the way back was taken: the main menu comes next
    bool displaced_ = false;  // a slot was moved on its own: the next reset puts every slot back
    engine::Sprite* selected_ = nullptr;
    std::optional<engine::Vec2> startPoint_, currentPoint_, lastScrolledPoint_, endPoint_;
    std::vector<std::unique_ptr<StageListItem>> items_;
    engine::RefPtr<StageDigitAtlas> digits_;  // shared by every stage number
    std::vector<ButtonEntry> buttonTable_;
    std::vector<engine::Sprite*> coverTable_;
    engine::Node* path_ = nullptr;
    engine::Node* numbers_ = nullptr;  // the batch of the numbers (the path without an atlas)
    engine::Sprite* tutorial_ = nullptr;
    engine::Sprite* backButton_ = nullptr;
    engine::Sprite* tree_ = nullptr;
    engine::Sprite* totalBoard_ = nullptr;
    engine::Label* totalLabel_ = nullptr;
};
