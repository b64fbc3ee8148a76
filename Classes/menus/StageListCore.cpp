// Sections, in order: spriteOf, show, StageListCore, ~StageListCore, buildIndex,
//  buildOffset, touchBox, onScreen, isGlidingBack, labelFor, slotOfStage, init, buildSlot, buildFrame,
//  placeTutorialOn, setPosition, placeSlot, showButton, hideButton, resetScrollPosition, shiftWindow, layOut,
//  pathHeight, windowOffset, moveSlotBy, update,
//  scrollControl, buttonTouchCancel, onTouchBegan, onTouchMoved, onTouchEnded, onTouchCancelled,
//  onKeyBack, goBack, gotoMain.

#include "menus/StageListCore.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/MoveTo.h"
#include "engine/platform/Log.h"
#include "shell/GameFlow.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"

using engine::RefPtr;
using engine::Sprite;
using engine::SpriteBatchNode;
using engine::Vec2;

namespace {

const engine::Color3B kPressedTint(166, 166, 166);
const engine::Color3B kLabelColor(255, 0, 0);
const char* const kGotoMainKey = "StageList::gotoMain";

// Path lines of a slot whose button is at height y.
constexpr float kLowerConnectorX = 60, kRowLineX = 240, kUpperConnectorX = 420;

RefPtr<Sprite> spriteOf(SpriteBatchNode* batch, Vec2 at) {
    RefPtr<Sprite> s = Sprite::createWithTexture(batch->getTexture());
    if (s) {
        s->setPosition(at);
        batch->addChild(s.get());
    }
    return s;
}

void show(engine::Node* node, bool on) {
    if (node) node->setVisible(on);
}

}  // namespace

const float StageListCore::kSlotX[8] = {60, 180, 300, 420, 420, 300, 180, 60};

StageListCore::StageListCore(const StageListTable& table) : table_(table) {
    JNIManager::Instance()->cpp2java(JNIType::BANNER_SHOW);
}

StageListCore::~StageListCore() {
    buttonTable_.clear();
    coverTable_.clear();
    items_.clear();
}

int StageListCore::buildIndex(const StageListTable& table, int clearLevel) {
    // A stored level below 0 (an edited record) opens at the bottom.
    const int k = clearLevel < 0 ? 0 : clearLevel / 8;
    return k <= table.buildIndexLimit ? k : table.lastIndex;
}

float StageListCore::buildOffset(const StageListTable& table, int clearLevel) {
    if (clearLevel < 0 || (table.zeroOffsetAbove >= 0 && clearLevel > table.zeroOffsetAbove)) return 0;
    return (clearLevel > 3 ? 70.0f : 0.0f) - (clearLevel % 8 > 3 ? 140.0f : 0.0f);
}

engine::Rect StageListCore::touchBox(const Sprite* sprite) {
    const engine::Size size = sprite->getContentSize();
    const engine::Node* parent = sprite->getParent();
    const Vec2 p = parent ? parent->convertToWorldSpace(sprite->getPosition()) : sprite->getPosition();
    return engine::Rect(p.x - size.width / 2, p.y - size.height / 2, size.width, size.height);
}

Vec2 StageListCore::onScreen(const engine::Node* node) const {
    Vec2 p = node->getPosition();
    for (const engine::Node* n = node->getParent(); n && n != this; n = n->getParent())
        p = n->getNodeToParentTransform().apply(p);
    return p;
}

bool StageListCore::isGlidingBack() const {
    return path_ && path_->getActionByTag(kResetMoveTag) != nullptr;
}

std::string StageListCore::labelFor(int stage) const {
    return showsNumber(stage) ? std::to_string(stage) : std::string();
}

StageListItem* StageListCore::slotOfStage(int stage) const {
    const int i = stage + 15 - 8 * index_;
    return i >= 0 && i < kSlotCount ? items_[size_t(i)].get() : nullptr;
}

bool StageListCore::init() {
    const int clearLevel = recordClearLevel();
    index_ = buildIndex(table_, clearLevel);
    buildOffset_ = buildOffset(table_, clearLevel);
    position_ = -kGroupHeight * float(index_) + buildOffset_;
    velocity_ = 0;
    engine::log(" position : %f", double(position_));
    items_.clear();
    for (int i = 0; i < kSlotCount; ++i) items_.push_back(newItem());

    // 1.
    SoundManager::Instance()->playBgm(table_.music);
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    scheduleUpdate();

    // 2.
    RefPtr<Sprite> background = Sprite::create("mainmenu/main_bg.png");
    if (!background) return false;
    background->setPosition(240, 400);
    background->setColor(table_.backgroundTint);
    addChild(background.get(), 0);

    // 3. The path that carries every slot, then on it the batches in drawing
    // order and the tutorial picture.
    RefPtr<engine::Node> path = engine::Node::create();
    addChild(path.get(), 0);
    path_ = path.get();
    RefPtr<SpriteBatchNode> lineH = SpriteBatchNode::create(table_.rowLinePicture);
    RefPtr<SpriteBatchNode> lineV = SpriteBatchNode::create(table_.connectorPicture);
    RefPtr<SpriteBatchNode> buttons = SpriteBatchNode::create(table_.buttonPicture, kSlotCount);
    RefPtr<SpriteBatchNode> locks = SpriteBatchNode::create(table_.lockPicture, kSlotCount);
    if (!lineH || !lineV || !buttons || !locks) return false;
    path_->addChild(lineH.get(), 0);
    path_->addChild(lineV.get(), 0);
    path_->addChild(buttons.get(), 0);
    path_->addChild(locks.get(), 1);
    std::vector<SpriteBatchNode*> markBatches;
    for (int b = 0; b < table_.markBatchCount; ++b) {
        const StageListTable::Batch& batchOf = table_.markBatches[size_t(b)];
        RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create(batchOf.picture, size_t(batchOf.capacity));
        if (!batch) return false;
        path_->addChild(batch.get(), batchOf.z);
        markBatches.push_back(batch.get());
    }
    if (table_.tutorialPicture) {
        RefPtr<Sprite> tutorial = Sprite::create(table_.tutorialPicture);
        if (!tutorial) return false;
        tutorial->setVisible(false);
        path_->addChild(tutorial.get(), 0);
        tutorial_ = tutorial.get();
    }

    // 4. The numbers draw from one atlas of digits, as one more batch on the
    // path (plain labels on the path without it).
    digits_ = StageDigitAtlas::create("Arial", 30);
    numbers_ = path_;
    if (digits_) {
        RefPtr<SpriteBatchNode> numbers =
            SpriteBatchNode::createWithTexture(digits_->texture(), kSlotCount * 4);
        if (!numbers) return false;
        path_->addChild(numbers.get(), 0);
        numbers_ = numbers.get();
    }
    for (int i = 0; i < kSlotCount; ++i)
        if (!buildSlot(i, lineH.get(), lineV.get(), buttons.get(), locks.get(), markBatches)) return false;

    // 5.
    resetScrollPosition(buildOffset_, false);

    // 6.
    return buildFrame();
}

bool StageListCore::buildSlot(int i, SpriteBatchNode* lineH, SpriteBatchNode* lineV, SpriteBatchNode* buttons,
                              SpriteBatchNode* locks, const std::vector<SpriteBatchNode*>& markBatches) {
    StageListItem& item = *items_[size_t(i)];
    const float x = kSlotX[i % 8];
    const float y = placeOnPath(i);
    const int stage = stageOfSlot(i);

    RefPtr<Sprite> button = spriteOf(buttons, Vec2(x, y));
    if (!button) return false;
    button->setTag(kStageButtonTag);
    button->setUserData(stage);
    item.button = button.get();
    buttonTable_.push_back({button.get(), kStageButtonTag});

    RefPtr<StageNumberLabel> label = StageNumberLabel::create(labelFor(stage), "Arial", 30, digits_.get());
    if (!label) return false;
    label->setColor(kLabelColor);
    label->setPosition(x, y + 10);
    numbers_->addChild(label.get(), 0);
    item.label = label.get();
    if (stage == 1) placeTutorialOn(&item);

    RefPtr<Sprite> lock = spriteOf(locks, Vec2(x, y));
    if (!lock) return false;
    item.lock = lock.get();

    item.markCount = table_.markCount;
    for (int m = 0; m < table_.markCount; ++m) {
        const StageListTable::Mark& mark = table_.marks[size_t(m)];
        RefPtr<Sprite> sprite = spriteOf(markBatches[size_t(mark.batch)], Vec2(x + mark.dx, y + mark.dy));
        if (!sprite) return false;
        item.marks[size_t(m)] = sprite.get();
    }

    if (i % 8 == 0) {
        RefPtr<Sprite> lowerConnector = spriteOf(lineV, Vec2(kLowerConnectorX, y - 70));
        RefPtr<Sprite> lowerRowLine = spriteOf(lineH, Vec2(kRowLineX, y));
        RefPtr<Sprite> upperConnector = spriteOf(lineV, Vec2(kUpperConnectorX, y + 70));
        RefPtr<Sprite> upperRowLine = spriteOf(lineH, Vec2(kRowLineX, y + kRowHeight));
        if (!lowerConnector || !lowerRowLine || !upperConnector || !upperRowLine) return false;
        item.lowerConnector = lowerConnector.get();
        item.lowerRowLine = lowerRowLine.get();
        item.upperConnector = upperConnector.get();
        item.upperRowLine = upperRowLine.get();
        if (stage == 1) item.lowerConnector->setVisible(false);
    }

    hideButton(&item);
    if (inRange(stage)) showButton(&item, stage);
    return true;
}

bool StageListCore::buildFrame() {
    RefPtr<Sprite> tree = Sprite::create("stage/stage_tree.png");
    RefPtr<Sprite> subtitle = Sprite::create(table_.subtitlePicture);
    RefPtr<Sprite> total = Sprite::create(table_.totalPicture);
    RefPtr<Sprite> back = Sprite::create("mainmenu/button_back.png");
    RefPtr<engine::Label> totalLabel = engine::Label::create(std::to_string(recordTotal()), "Arial", 24);
    if (!tree || !subtitle || !total || !back || !totalLabel) return false;

    tree->setPosition(240, 800 - tree->getContentSize().height / 2);
    addChild(tree.get(), 2);
    coverTable_.push_back(tree.get());
    tree_ = tree.get();

    subtitle->setPosition(270, 725 - subtitle->getContentSize().height / 2);
    addChild(subtitle.get(), 3);

    total->setPosition(480 - total->getContentSize().width / 2, 670 - total->getContentSize().height / 2);
    addChild(total.get(), 3);
    coverTable_.push_back(total.get());
    totalBoard_ = total.get();

    totalLabel->setPosition(417.6f, 608);
    // A large total (a saturated sum of dark points) is drawn smaller so that
    // it stays on its board, kBoardMargin inside both of its edges.
    const float boardLeft = total->getPositionX() - total->getContentSize().width / 2;
    const float room = 2 * (std::min(417.6f - boardLeft, 480.0f - 417.6f) - kBoardMargin);
    const float width = totalLabel->getContentSize().width;
    if (width > room && room > 0) totalLabel->setScale(room / width);
    addChild(totalLabel.get(), 4);
    totalLabel_ = totalLabel.get();

    back->setPosition(back->getContentSize().width / 2, 720 - back->getContentSize().height / 2);
    addChild(back.get(), 3, kBackButtonTag);
    buttonTable_.push_back({back.get(), kBackButtonTag});
    backButton_ = back.get();
    return true;
}

void StageListCore::placeTutorialOn(const StageListItem* item) {
    if (tutorial_) tutorial_->setPosition(item->button->getPosition());
}

void StageListCore::setPosition(StageListItem* item, float y) {
    placeSlot(item, item->button->getPositionX(), y - path_->getPositionY());
    displaced_ = true;
}

void StageListCore::placeSlot(StageListItem* item, float x, float y) {
    item->button->setPosition(x, y);
    item->lock->setPosition(x, y);
    item->label->setPosition(x, y + 10);
    for (int m = 0; m < item->markCount; ++m) {
        const StageListTable::Mark& mark = table_.marks[size_t(m)];
        item->marks[size_t(m)]->setPosition(x + mark.dx, y + mark.dy);
    }
    if (item->hasPathLines()) {
        // The lower connector also moves while hidden (stage 1's slot), so it
        // is in place when the slot shows a later stage again.
        item->lowerConnector->setPosition(kLowerConnectorX, y - 70);
        item->lowerRowLine->setPosition(kRowLineX, y);
        item->upperConnector->setPosition(kUpperConnectorX, y + 70);
        item->upperRowLine->setPosition(kRowLineX, y + kRowHeight);
    }
    // Likewise the tutorial picture stays on stage 1 whether shown or not.
    if (item->stage() == 1) placeTutorialOn(item);
}

void StageListCore::showButton(StageListItem* item, int stage) {
    item->button->setVisible(true);
    item->button->setUserData(stage);
    item->label->setVisible(true);
    if (tutorial_) tutorial_->setVisible(index_ == 0 || index_ == 1);
    item->lock->setVisible(recordClearLevel() < stage - 1);
    const int marks = marksShown(stage);
    for (int m = 0; m < item->markCount; ++m) show(item->marks[size_t(m)], m < marks);
    if (item->hasPathLines()) {
        const bool on = inRange(stage);
        item->lowerConnector->setVisible(on && stage != 1);
        item->lowerRowLine->setVisible(on);
        item->upperConnector->setVisible(on);
        item->upperRowLine->setVisible(on);
    }
}

void StageListCore::hideButton(StageListItem* item) {
    item->button->setVisible(false);
    item->label->setVisible(false);
    item->lock->setVisible(false);
    for (int m = 0; m < item->markCount; ++m) show(item->marks[size_t(m)], false);
    show(item->lowerConnector, false);
    show(item->lowerRowLine, false);
    show(item->upperConnector, false);
    show(item->upperRowLine, false);
}

void StageListCore::resetScrollPosition(float offset, bool animate) {
    layOut(offset, animate, false);
}

void StageListCore::shiftWindow(int groups) {
    // Slot i now shows what slot i + 8 x groups showed: it takes that slot's
    // nodes, which stay where they are on the path. The nodes of the stages
    // that left the window come round to the other end, for layOut to
    // re-label. Path lines are held by every eighth slot only, so they go
    // round the nine holders by groups.
    const int n = kSlotCount;
    const int step = ((8 * groups) % n + n) % n;
    struct Nodes {
        Sprite* button;
        Sprite* lock;
        StageNumberLabel* label;
        std::array<Sprite*, StageListItem::kMaxMarks> marks;
    };
    std::array<Nodes, kSlotCount> nodes;
    for (int i = 0; i < n; ++i) {
        const StageListItem& item = *items_[size_t(i)];
        nodes[size_t(i)] = {item.button, item.lock, item.label, item.marks};
    }
    for (int i = 0; i < n; ++i) {
        StageListItem& item = *items_[size_t(i)];
        const Nodes& from = nodes[size_t((i + step) % n)];
        item.button = from.button;
        item.lock = from.lock;
        item.label = from.label;
        item.marks = from.marks;
    }
    constexpr int kHolders = (kSlotCount + 7) / 8;
    struct Lines {
        Sprite *lowerConnector, *lowerRowLine, *upperConnector, *upperRowLine;
    };
    std::array<Lines, kHolders> lines;
    for (int g = 0; g < kHolders; ++g) {
        const StageListItem& item = *items_[size_t(8 * g)];
        lines[size_t(g)] = {item.lowerConnector, item.lowerRowLine, item.upperConnector, item.upperRowLine};
    }
    const int lineStep = (groups % kHolders + kHolders) % kHolders;
    for (int g = 0; g < kHolders; ++g) {
        StageListItem& item = *items_[size_t(8 * g)];
        const Lines& from = lines[size_t((g + lineStep) % kHolders)];
        item.lowerConnector = from.lowerConnector;
        item.lowerRowLine = from.lowerRowLine;
        item.upperConnector = from.upperConnector;
        item.upperRowLine = from.upperRowLine;
    }
    // The button table lists the stage buttons by slot.
    for (int i = 0; i < n; ++i) buttonTable_[size_t(i)].sprite = items_[size_t(i)]->button;
}

void StageListCore::layOut(float offset, bool animate, bool changedOnly) {
    // Animated, the path glides to rest where the position it leaves says:
    // at the bottom offset 0, above it the offset of -280 x index - the
    // table's rest row offset.
    if (animate && index_ > 0) offset -= table_.resetRowOffset;
    if (animate) {
        if (isGlidingBack()) {
            engine::log("has action");
            return;
        }
        RefPtr<engine::MoveTo> move = engine::MoveTo::create(kResetDuration, Vec2(0, pathHeight(offset)));
        move->setTag(kResetMoveTag);
        path_->runAction(move);
        velocity_ = 0;
        position_ = index_ == 0 ? 0 : -kGroupHeight * float(index_) - table_.resetRowOffset;
    } else {
        if (index_ == 0) velocity_ = 0;
        path_->setPosition(0, pathHeight(offset));
    }
    // A slot still showing its stage (the window only shifted) is as it was.
    if (displaced_) changedOnly = false;
    for (int i = 0; i < kSlotCount; ++i) {
        StageListItem* item = items_[size_t(i)].get();
        const int stage = stageOfSlot(i);
        if (animate) engine::log("not action");
        if (changedOnly && item->stage() == stage) continue;
        if (showsNumber(stage))
            item->label->setNumber(stage);
        else
            item->label->setNumberText(labelFor(stage));
        item->button->setUserData(stage);
        placeSlot(item, kSlotX[i % 8], placeOnPath(i));
        if (inRange(stage))
            showButton(item, stage);
        else
            hideButton(item);
    }
    // Also when every slot laid out again is hidden (a shift down to index 1
    // brings in only slots below stage 1).
    if (tutorial_) tutorial_->setVisible(index_ == 0 || index_ == 1);
    displaced_ = false;
}

float StageListCore::pathHeight(float offset) const {
    return offset - kGroupHeight * float(index_);
}

float StageListCore::windowOffset() const {
    return position_ + kGroupHeight * float(index_);
}

void StageListCore::moveSlotBy(float dy) {
    path_->setPositionY(path_->getPositionY() + dy);
}

void StageListCore::update(float) {
    // 1. The glide: a fixed step per frame, decaying.
    if (velocity_ != 0) {
        moveSlotBy(velocity_);
        position_ += velocity_;
        velocity_ *= kVelocityDecay;
        if (velocity_ > -1 && velocity_ < 1) velocity_ = 0;
    }
    // 2. Toward higher stages.
    // Each shift lays the window out at the offset that keeps every stage
    // where it was (the position is -280 x index + offset), so a row moves by
    // the scroll's own motion only.
    // Only the slots whose stage changed are laid out again (see shiftWindow).
    const int before = index_;
    while (position_ <= -kGroupHeight * float(index_) - kGroupHeight && index_ <= table_.raiseWhileAtMost)
        ++index_;
    if (index_ != before) {
        shiftWindow(index_ - before);
        layOut(windowOffset(), false, true);
    }
    // 3. Toward lower stages.
    const int above = index_;
    while (position_ >= -kGroupHeight * float(index_ - 1) && index_ > 0) --index_;
    if (index_ != above) {
        shiftWindow(index_ - above);
        layOut(windowOffset(), false, true);
    }
    // 4. and 5. Past either end the path glides back to rest; the window
    // keeps its index, so its slots keep their stages.
    if (position_ > 0) layOut(0, true, true);
    if (position_ < table_.lowerLimit) layOut(0, true, true);
}

float StageListCore::scrollControl() {
    if (!currentPoint_) return position_;  // no finger down
    if (lastScrolledPoint_) velocity_ = currentPoint_->y - lastScrolledPoint_->y;
    lastScrolledPoint_ = currentPoint_;
    engine::log("scroll position : %f", double(position_));
    // While the path glides back to rest its buttons belong to that glide: a
    // drag moving them too would leave them off the scroll position.
    if (isGlidingBack() || (position_ >= 0 && velocity_ > 0) ||
        (position_ <= table_.lowerLimit && velocity_ < 0)) {
        velocity_ = 0;
        return position_;
    }
    moveSlotBy(velocity_);
    position_ += velocity_;
    return position_;
}

void StageListCore::buttonTouchCancel() {
    if (!selected_) return;
    selected_->setColor(engine::Color3B::white());
    selected_ = nullptr;
}

bool StageListCore::onTouchBegan(engine::Touch* touch) {
    endPoint_.reset();
    lastScrolledPoint_.reset();
    moving_ = false;
    startPoint_ = touch->getLocation();
    currentPoint_ = startPoint_;
    velocity_ = 0;
    buttonTouchCancel();
    if (leaving_) return true;

    const int clearLevel = recordClearLevel();
    int selectedValue = 0;
    for (const ButtonEntry& entry : buttonTable_) {
        if (!entry.sprite->isVisible() || !touchBox(entry.sprite).containsPoint(*startPoint_)) continue;
        const bool candidate =
            entry.value != kStageButtonTag || int(entry.sprite->getUserData()) <= clearLevel + 1;
        if (!candidate) continue;
        if (!selected_ || entry.value > selectedValue) {
            selected_ = entry.sprite;
            selectedValue = entry.value;
        }
    }
    if (selected_) {
        selected_->setColor(kPressedTint);
        if (selectedValue == kStageButtonTag) {
            for (Sprite* cover : coverTable_) {
                if (touchBox(cover).containsPoint(*startPoint_)) {
                    buttonTouchCancel();
                    break;
                }
            }
        }
    }
    return true;
}

void StageListCore::onTouchMoved(engine::Touch* touch) {
    currentPoint_ = touch->getLocation();
    if (!moving_ && startPoint_ && startPoint_->distance(*currentPoint_) <= kDragThreshold) return;
    moving_ = true;
    buttonTouchCancel();
    scrollControl();
}

void StageListCore::onTouchEnded(engine::Touch* touch) {
    endPoint_ = touch->getLocation();
    startPoint_.reset();
    currentPoint_.reset();
    lastScrolledPoint_.reset();
    if (!selected_) return;
    Sprite* pressed = selected_;
    selected_ = nullptr;
    pressed->setColor(engine::Color3B::white());
    if (!touchBox(pressed).containsPoint(*endPoint_)) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (pressed == backButton_) {
        goBack();
    } else {
        startStage(int(pressed->getUserData()));
    }
}

void StageListCore::onTouchCancelled(engine::Touch*) {
    engine::log("Touch Cancel");
}

void StageListCore::onKeyBack() {
    goBack();
}

void StageListCore::goBack() {
    if (leaving_) return;
    leaving_ = true;
    JNIManager::Instance()->cpp2java(JNIType::FULL_AD_SHOW);
    scheduleOnce([this](float dt) { gotoMain(dt); }, kGotoMainKey, kGotoMainDelay);
}

void StageListCore::gotoMain(float) {
    game_flow::goToMainMenu();
}
