// The clocks of a play, the hint display, the per-frame duties of the scene
// and the finish: grading, recording and the result overlay.
#include <cmath>
#include <cstdio>

#include "engine/core/Actions.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Log.h"
#include "overlays/GameoverLayer.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "records/ShownTime.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"

using namespace engine;

namespace {

constexpr const char* kStageClockKey = "updateTime_stage";
constexpr const char* kTimeAttackClockKey = "updateTime_timeattack";
constexpr const char* kGameoverKey = "setGameoverPopup";

void showImage(Sprite* sprite, const char* image) {
    if (!sprite) return;
    if (Texture2D* texture = TextureCache::getInstance()->addImage(image)) sprite->setTexture(texture);
}

}  // namespace

int GameScene::stageGrade(int elapsed, int limit, float threeStar, float twoStar) {
    const double seconds = double(elapsed);
    if (seconds < double(threeStar) * double(limit)) return 2;
    if (seconds < double(twoStar) * double(limit)) return 1;
    return 0;
}

void GameScene::setTimer() {
    switch (gameMode()) {
        case GameMode::STAGE:
            schedule([this](float dt) { updateTime_stage(dt); }, kStageClockKey, 1.0f);
            if (timeBar)
                timeBar->runAction(ProgressFromTo::create(float(timeLimit), timeBar->getPercentage(), 0.0f));
            break;
        case GameMode::TIME_ATTACK:
            schedule([this](float dt) { updateTime_timeattack(dt); }, kTimeAttackClockKey, 0.0f);
            break;
        default:
            break;  // dark mode has no clock
    }
}

void GameScene::updateTime_stage(float) {
    ++elapsedSeconds;
    if (elapsedSeconds == int(std::floor(double(timeLimit) * 0.88))) {
        SoundManager::Instance()->playSound(SOUND_LIST::INGAME_TIME_ALARM);
        if (timeIcon) {
            RefPtr<ScaleBy> grow = ScaleBy::create(0.1f, 1.1f);
            timeIcon->runAction(RepeatForever::create(Sequence::create({grow, grow->reverseFinite()})));
        }
    }
    if (elapsedSeconds == int(std::floor(double(timeLimit) * double(threeStarRatio))))
        showImage(starMarker2.get(), "ingame/ui_timestar201.png");
    if (elapsedSeconds == int(std::floor(double(timeLimit) * double(twoStarRatio))))
        showImage(starMarker1.get(), "ingame/ui_timestar101.png");
    if (elapsedSeconds == timeLimit) {
        showImage(starMarker0.get(), "ingame/ui_timestar001.png");
        finishGame(false);
        myMarker->stopAllActions();
        if (timeIcon) timeIcon->stopAllActions();
    }
}

void GameScene::updateTime_timeattack(float dt) {
    timeAttackTime += dt;
    const ShownTime shown = ShownTime::of(timeAttackTime);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", shown.minutes, shown.seconds);
    if (timeLabel) timeLabel->setString(text);
    std::snprintf(text, sizeof text, ".%02d", shown.hundredths);
    if (timeFractionLabel) timeFractionLabel->setString(text);
}

void GameScene::changeSearchItemIcon() {
    if (!searchButton) return;
    const int items = PlayerInfo::Instance()->getSearchItem();
    auto showCount = [this](int shown) {
        const int tag = kSearchCountTagBase + shown;
        if (getChildByTag(tag)) return;
        for (int other = kSearchCountTagBase; other <= kSearchCountTagBase + 3; ++other)
            if (other != tag) removeChildByTag(other);
        char name[32];
        std::snprintf(name, sizeof name, "ingame/ea%02d.png", shown);
        searchCountSprite = Sprite::create(name);
        if (!searchCountSprite) return;
        searchCountSprite->setPosition(370, 658);
        // Drawn above the count frame (z 3), as the first count image is;
        // under it the new count would be hidden by the frame.
        addChild(searchCountSprite.get(), kSearchCountZ, tag);
    };
    if (items < 1) {
        if (searchButton->getTag() != kSearchButtonEmptyTag) {
            searchButton->setTag(kSearchButtonEmptyTag);
            return;
        }
        showCount(0);
        return;
    }
    if (searchButton->getTag() == kSearchButtonEmptyTag) searchButton->setTag(kSearchButtonTag);
    // The display holds images for up to three items.
    showCount(items > 3 ? 3 : items);
}

void GameScene::update(float dt) {
    GameManager* gm = GameManager::Instance();
    const bool race = isRace();
    const int mode = gameMode();

    // 1. Dark-mode hook: the darkness is drawn here every frame.
    if (mode == GameMode::DARK) {
    }

    // 2. Back from the background: pause the play.
    if (gm->isPause() && !race && !getChildByTag(kPauseLayerTag) && !getChildByTag(kResultLayerTag))
        addPauseLayer();

    // 3.
    if (myStreak) myStreak->setPosition(myMarker->getPosition());

    // 4.
    if (!race && mode == GameMode::STAGE) changeSearchItemIcon();

    // 5. Race: the opponent.
    if (race) {
        receiveEnemyCoordinate(dt);
        if (enemyStreak && enemyMarker) enemyStreak->setPosition(enemyMarker->getPosition());
    }

    // 6.
    if (!gm->isFinishGame()) moveCharacter(moveDirection, myMarker.get(), &me);

    // 7. The end of the play: the result overlay, once.
    if (gm->isFinishGame()) {
        myMarker->stopAllActions();
        if (!getChildByTag(kResultLayerTag)) {
            if (getChildByTag(kPauseLayerTag)) removeChildByTag(kPauseLayerTag);
            engine::log("is net work - %d", race ? 1 : 0);
            if (race) {
                engine::log("net work");
                setGameoverPopup(0);
            } else if (mode == GameMode::TIME_ATTACK) {
                setGameoverPopup(0);
            } else if (!fullAdShown) {
                const int number =
                    mode == GameMode::DARK ? gm->getCUrrentLevelDarkMode() : gm->getCurrentLevel();
                if (number % 10 != 0) {
                    setGameoverPopup(0);
                } else {
                    fullAdShown = true;
                    JNIManager::Instance()->cpp2java(JNIType::FULL_AD_SHOW);
                    scheduleOnce([this](float d) { setGameoverPopup(d); }, kGameoverKey, 0.4f);
                }
            }
        }
    }

    // 8. Race hook: an invitation that arrived during the play is offered here
    // (the invitation popup comes with the race build).

    // 9. Tutorial: after two crosses the guide line is shown again.
    if (tutorial && tutorialCounter > 1) {
        tutorialCounter = 0;
        drawGuideLine();
    }
}

void GameScene::finishGame(bool won) {
    GameManager* gm = GameManager::Instance();
    PlayerInfo* player = PlayerInfo::Instance();
    setTouchable(this, nullptr);
    gm->setFinishGame();
    myMarker->stopAllActions();
    if (won) gm->setWin();

    if (isRace()) {
        // The outcome of a race comes from the host.
        JNIManager::Instance()->cpp2java(JNIType::MULTI_SEND_FINISH);
        return;
    }
    switch (gameMode()) {
        case GameMode::DARK:
            // Dark-mode hook: points, perfect clears and the cleared dark stage
            // are recorded here by the dark-mode build.
            break;
        case GameMode::TIME_ATTACK:
            gm->setTimeAttackClearTime(timeAttackTime);
            unschedule(kTimeAttackClockKey);
            break;
        default: {
            const int level = gm->getCurrentLevel();
            if (won) player->setClearLevel(level);
            const int grade = stageGrade(elapsedSeconds, timeLimit, threeStarRatio, twoStarRatio);
            gm->setClearGrade(won ? grade : -1);
            gm->setClearTime(elapsedSeconds);
            unschedule(kStageClockKey);
            if (timeBar) timeBar->stopAllActions();
            break;
        }
    }
}

void GameScene::setGameoverPopup(float) {
    if (getChildByTag(kResultLayerTag)) return;
    if (RefPtr<GameoverLayer> result = GameoverLayer::create()) addChild(result.get(), 100, kResultLayerTag);
}
