// The maze on screen: walls (built once, one batch), the hint route (a batch
// of its own) with its fades, the hint button's wobble and sparkles, and the opening animation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Actions.h"
#include "play/GameScene.h"
#include "play/SparkleStack.h"
#include "play/WobbleStack.h"
#include "records/GameManager.h"

using namespace engine;

namespace {

const Color3B kRouteColor(255, 122, 33);
constexpr float kRouteThickness = 6.0f;

// Runs one action on its target and gives every follower the target's
// opacity after each step, so a whole set of nodes fades in step with a
// single action instead of one action chain per node.
class OpacityFollow : public FiniteTimeAction {
public:
    static RefPtr<OpacityFollow> create(ActionPtr inner, std::vector<RefPtr<Node>> followers) {
        return RefPtr<OpacityFollow>(new OpacityFollow(std::move(inner), std::move(followers)));
    }
    RefPtr<Action> clone() const override { return create(inner_->cloneFinite(), followers_); }
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    void step(float dt) override {
        // Keep the target alive: the inner action's last part may remove it.
        RefPtr<Node> keep(target_);
        inner_->step(dt);
        const uint8_t opacity = keep->getOpacity();
        for (const RefPtr<Node>& n : followers_) {
            if (n->getOpacity() != opacity) n->setOpacity(opacity);
        }
    }
    bool isDone() const override { return inner_->isDone(); }
    void update(float) override {}
    void stop() override {
        if (!inner_->isDone()) inner_->stop();
        FiniteTimeAction::stop();
    }

private:
    OpacityFollow(ActionPtr inner, std::vector<RefPtr<Node>> followers)
        : FiniteTimeAction(inner->getDuration()),
          inner_(std::move(inner)),
          followers_(std::move(followers)) {}
    ActionPtr inner_;
    std::vector<RefPtr<Node>> followers_;
};

}  // namespace

void GameScene::initMaze() {
    maze_->initMaze();
}

bool GameScene::readMapfile(int level) {
    return maze_->readMapfile(level);
}

void GameScene::searchRoot() {
    maze_->searchRoot();
}

int GameScene::searchJunction() {
    const int junctions = maze_->searchJunction();
    showMoveCount();
    GameManager::Instance()->setMoveCountLimit(maze_->moveLimit);
    return junctions;
}

void GameScene::findNextJunction(int& direction) {
    maze_->findNextJunction(me, direction);
}

namespace {

const Size kScreenSize(480, 800);

// A wall piece reaching past an edge of the screen (the outer walls of a maze
// as wide as the screen or wider) moves in whole along that axis; a bar then
// overlaps its neighbour in the corner, in the same colour.
float keepOnScreen(float centre, float length, float screen) {
    const float low = centre - length / 2, high = centre + length / 2;
    if (low < 0) return centre - low;
    if (high > screen) return centre - (high - screen);
    return centre;
}

}  // namespace

void GameScene::drawMaze() {
    const float half = float(cellSize) / 2.0f;
    const float bar = float(cellSize) + wallWidth;
    wallCount_ = 0;
    for (int c = 0; c < maze_->getColumns(); ++c) {
        for (int r = 0; r < maze_->getRows(); ++r) {
            MazeCube* cube = maze_->cell(c, r);
            if (!cube) continue;
            const int cx = cellSize * c + cellSize / 2 + offsetX;
            const int cy = cellSize * r + cellSize / 2 + offsetY;
            cube->centerX = cx;
            cube->centerY = cy;
            const float x = float(cx), y = float(cy);
            auto wall = [&](Vec2 centre, float w, float h) {
                centre = Vec2(keepOnScreen(centre.x, w, kScreenSize.width),
                              keepOnScreen(centre.y, h, kScreenSize.height));
                mazeBatch->addChild(flatSprite(centre, w, h, borderColor).get(), 0);
                ++wallCount_;
            };
            if (cube->wallUp) wall(Vec2(x, y + half), bar, wallWidth);
            if (cube->wallDown) wall(Vec2(x, y - half), bar, wallWidth);
            if (cube->wallLeft) wall(Vec2(x - half, y), wallWidth, bar);
            // The finish cell always shows a right wall.
            if (cube->wallRight || cube->isFinish) wall(Vec2(x + half, y), wallWidth, bar);
        }
    }
}

void GameScene::drawRoad() {
    const float length = float(cellSize) + kRouteThickness;
    const float size = float(cellSize);
    const float ox = float(offsetX), oy = float(offsetY);
    const int entries = maze_->route.count();
    std::vector<RefPtr<Node>> route;
    for (int i = 0; i < entries; ++i) {
        const MazeCell entry = maze_->route.get(i);
        const float c = float(entry.column), r = float(entry.row);
        Vec2 centre;
        float w = 0, h = 0;
        switch (entry.direction) {
            case DIR_UP:
                centre = Vec2(c * size + size / 2 + ox, (r + 1) * size + oy);
                w = kRouteThickness, h = length;
                break;
            case DIR_LEFT:
                centre = Vec2(c * size + ox, r * size + size / 2 + oy);
                w = length, h = kRouteThickness;
                break;
            case DIR_DOWN:
                centre = Vec2(c * size + size / 2 + ox, r * size + oy);
                w = kRouteThickness, h = length;
                break;
            case DIR_RIGHT:
                centre = Vec2((c + 1) * size + ox, r * size + size / 2 + oy);
                w = length, h = kRouteThickness;
                break;
            default:
                continue;  // no segment for the last cell
        }
        RefPtr<Sprite> segment = flatSprite(centre, w, h, kRouteColor);
        segment->setOpacity(0);
        if (i == 0) segment->setUserData(1);
        routeBatch_->addChild(segment.get(), 0, kRouteSegmentTag);
        route.push_back(segment);
    }
    const int segments = int(route.size());

    // Every segment fades in, stays, blinks three times and goes, all in
    // step: the first one runs the fades and the others follow its opacity.
    if (segments > 0) {
        Node* leader = route.front().get();
        std::vector<RefPtr<Node>> followers(route.begin() + 1, route.end());
        ActionPtr fades = Sequence::create({
            FadeIn::create(0.3f),
            DelayTime::create(5.0f),
            FadeOut::create(0.5f),
            FadeIn::create(0.5f),
            FadeOut::create(0.5f),
            FadeIn::create(0.5f),
            FadeOut::create(0.5f),
            FadeIn::create(0.5f),
            FadeOut::create(0.3f),
            CallFunc::create([this] {
                // Only the route marks live in this batch.
                const std::vector<RefPtr<Node>> marks = routeBatch_->getChildren();
                for (const RefPtr<Node>& n : marks) callback_removeSelf(n.get());
            }),
        });
        leader->runAction(OpacityFollow::create(fades, std::move(followers)));
    }

    // The hint button wobbles and sparkles once per route entry (each entry
    // with a segment), all in step: one action moves the button as all the
    // wobbles together do, and each sparkle is drawn once per entry.
    if (searchButton && segments > 0) {
        const float k = std::sqrt(0.1f * 0.1f / 2.0f);
        std::vector<Vec2> circle = {Vec2(0, 0),        Vec2(k, 0.1f - k),  Vec2(0.1f, 0.1f),
                                    Vec2(k, 0.1f + k), Vec2(0, 0.2f),      Vec2(-k, 0.1f + k),
                                    Vec2(-0.1f, 0.1f), Vec2(-k, 0.1f - k), Vec2(0, 0)};
        searchButton->runAction(WobbleStack::create(0.9f, circle, 0.0f, 11, segments));
        sparkleCopies_ = segments;
        twinkle(Vec2(9, 16));
        twinkle(Vec2(13, 50));
        twinkle(Vec2(33, 30));
        sparkleCopies_ = 1;
    }
}

void GameScene::twinkle(Vec2 point) {
    if (!searchButton) return;
    RefPtr<Sprite> sparkle = SparkleStack::create("ingame/win_twinkle.png", sparkleCopies_);
    if (!sparkle) return;
    sparkle->setOpacity(255);
    sparkle->setPosition(point);
    sparkle->setScale(0.1f);
    searchButton->addChild(sparkle.get(), 3);
    ActionPtr fades = Sequence::create({FadeIn::create(0.3f), FadeOut::create(0.3f)});
    ActionPtr scales = Sequence::create({ScaleTo::create(0.4f, 0.13f), ScaleTo::create(0.2f, 0.1f)});
    sparkle->runAction(Sequence::create({
        Repeat::create(Spawn::create({fades, scales}), 8),
        CallFuncN::create([this](Node* n) { callback_removeSelf(n); }),
    }));
}

void GameScene::drawStartEffect() {
    RefPtr<Sprite> title = Sprite::create("ingame/game.png");
    RefPtr<Sprite> subtitle = Sprite::create("ingame/start.png");
    if (!title || !subtitle) {
        // Without the title pictures the play still has to start.
        scheduleOnce(
            [this](float) {
                setTouchable(this, reinterpret_cast<void*>(intptr_t(1)));
                afterStartEffect();
            },
            "startEffect", 1.2f);
    } else {
        const float titleWidth = title->getContentSize().width;
        const float subtitleWidth = subtitle->getContentSize().width;
        title->setPosition(-titleWidth, 400);
        addChild(title.get(), 4);
        subtitle->setPosition(480, 340);
        addChild(subtitle.get(), 3);
        title->runAction(Sequence::create({
            EaseOut::create(MoveTo::create(0.6f, Vec2(190, 400)), 6.0f),
            EaseIn::create(MoveTo::create(0.6f, Vec2(titleWidth / 2 + 480, 400)), 6.0f),
            RemoveSelf::create(),  // off screen now: not drawn for the rest of the play
        }));
        subtitle->runAction(Sequence::create({
            EaseOut::create(MoveTo::create(0.6f, Vec2(290, 340)), 6.0f),
            EaseIn::create(MoveTo::create(0.6f, Vec2(-subtitleWidth / 2, 340)), 6.0f),
            CallFuncND::create([this](Node* n, void* d) { setTouchable(n, d); },
                               reinterpret_cast<void*>(intptr_t(1))),
            CallFunc::create([this] { afterStartEffect(); }),
            RemoveSelf::create(),
        }));
    }
    if (gameMode() == GameMode::DARK) scheduleDarkness();
}

void GameScene::afterStartEffect() {
    if (isRace()) return;  // a race has no clock
    if (tutorial) {
        drawGuideLine();
        return;
    }
    setTimer();
    if (gameMode() == GameMode::DARK && play_rules::darkStageHasGuides(play_.darkStage)) drawTorchItemGuide();
}
