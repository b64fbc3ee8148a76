// The clocks of a play, the hint display, the per-frame duties of the scene
// and the finish: what the rules (play_rules) decide is shown, sounded and
// recorded here.
#include <cstdio>

#include "engine/core/Actions.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Log.h"
#include "overlays/GameoverLayer.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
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

void GameScene::setTimer() {
    switch (gameMode()) {
        case GameMode::STAGE:
            schedule([this](float dt) { updateTime_stage(dt); }, kStageClockKey, 1.0f);
            if (timeBar)
                timeBar->runAction(
                    ProgressFromTo::create(float(play_.timeLimit), timeBar->getPercentage(), 0.0f));
            break;
        case GameMode::TIME_ATTACK:
            schedule([this](float dt) { updateTime_timeattack(dt); }, kTimeAttackClockKey, 0.0f);
            break;
        default:
            break;  // dark mode has no clock
    }
}

void GameScene::updateTime_stage(float) {
    const play_rules::StageClockTick tick = play_rules::tickStageClock(play_);
    if (tick.alarm) {
        SoundManager::Instance()->playSound(SOUND_LIST::INGAME_TIME_ALARM);
        if (timeIcon) {
            RefPtr<ScaleBy> grow = ScaleBy::create(0.1f, 1.1f);
            timeIcon->runAction(RepeatForever::create(Sequence::create({grow, grow->reverseFinite()})));
        }
    }
    if (tick.threeStarsLost) showImage(starMarker2.get(), "ingame/ui_timestar201.png");
    if (tick.twoStarsLost) showImage(starMarker1.get(), "ingame/ui_timestar101.png");
    if (tick.timeOver) {
        showImage(starMarker0.get(), "ingame/ui_timestar001.png");
        finishGame(false);
        myMarker->stopAllActions();
        if (timeIcon) timeIcon->stopAllActions();
    }
}

void GameScene::updateTime_timeattack(float dt) {
    play_rules::tickTimeAttack(play_, dt);
    const play_rules::ClockReading reading = play_rules::readClock(play_.timeAttackTime);
    if (timeLabel) timeLabel->setString(play_rules::clockWhole(reading));
    if (timeFractionLabel) timeFractionLabel->setString(play_rules::clockFraction(reading));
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

    // Yes to an invitation during a play that is no race has set the play
    // state up for the race (network on, stage mode, the race's level): this
    // play is left for the main menu without a result, where the host's start
    // opens the race. Its clocks and movement stop, so it finishes nothing.
    if (race && !play_.race) {
        unscheduleAllTimers();
        setTouchable(this, nullptr);
        releasePressedItem();
        if (myMarker) myMarker->stopAllActions();
        game_flow::goToMainMenu();
        return;
    }

    // 1. The darkness, every frame of a dark play (also a dark race).
    if (mode == GameMode::DARK) drawDark(dt);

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
            if (race) engine::log("net work");
            switch (play_rules::resultOverlay(play_)) {
                case play_rules::ResultOverlay::ShowNow:
                    setGameoverPopup(0);
                    break;
                case play_rules::ResultOverlay::ShowAfterAd:
                    play_.fullAdShown = true;
                    JNIManager::Instance()->cpp2java(JNIType::FULL_AD_SHOW);
                    scheduleOnce([this](float d) { setGameoverPopup(d); }, kGameoverKey,
                                 play_rules::kFullAdDelay);
                    break;
                case play_rules::ResultOverlay::Scheduled:
                    break;
            }
        }
    }

    // 8. An invitation to a race that arrived during the play (GameSceneRace.cpp).
    offerInvitation();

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
    // With touch off the finger's lift never arrives: a torch being dragged
    // or an item held is let go now.
    releasePressedItem();
    if (isRace() && won) {
        // Reaching the goal first is for the race service to decide: two
        // players can get there within the same moment, and only one wins.
        // The marker stops and the finish goes out once; the play runs on
        // (ping, opponent) until the verdict, won (24) or lost (14), or the
        // opponent's leaving or the lost connection ends it.
        myMarker->stopAllActions();
        if (!raceFinishClaimed_) JNIManager::Instance()->cpp2java(JNIType::MULTI_SEND_FINISH);
        raceFinishClaimed_ = true;
        return;
    }
    gm->setFinishGame();
    myMarker->stopAllActions();
    if (won) gm->setWin();

    const play_rules::FinishOutcome outcome =
        play_rules::finishOutcome(play_, won, maze_->minimumMoves, maze_->moveLimit);
    switch (outcome.kind) {
        case play_rules::FinishOutcome::Kind::Race:
            // The outcome of a race comes from the host.
            JNIManager::Instance()->cpp2java(JNIType::MULTI_SEND_FINISH);
            break;
        case play_rules::FinishOutcome::Kind::DarkMode:
            if (!outcome.won) break;  // a lost dark play records nothing
            gm->setTorchItemCount(outcome.torchesUsed);
            play_.moveCount = outcome.moveCount;
            if (outcome.perfect) {
                player->setDarkModePerfectClear(outcome.clearedDarkStage);
                player->setPerfect(true);
            }
            gm->setClearGrade(outcome.points);  // the points of the dark stage
            player->setClearLevelDarkMode(outcome.clearedDarkStage);
            break;
        case play_rules::FinishOutcome::Kind::TimeAttack:
            gm->setTimeAttackClearTime(outcome.timeAttackTime);
            unschedule(kTimeAttackClockKey);
            break;
        case play_rules::FinishOutcome::Kind::Stage:
            if (outcome.clearedLevel > 0) player->setClearLevel(outcome.clearedLevel);
            gm->setClearGrade(outcome.clearGrade);
            gm->setClearTime(outcome.clearTime);
            unschedule(kStageClockKey);
            if (timeBar) timeBar->stopAllActions();
            break;
    }
}

void GameScene::setGameoverPopup(float) {
    if (getChildByTag(kResultLayerTag)) return;
    if (RefPtr<GameoverLayer> result = GameoverLayer::create()) addChild(result.get(), 100, kResultLayerTag);
}
