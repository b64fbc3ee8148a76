// The two-player race: the two players' panels, the own cell going out after
// every step, the opponent drawn from the play state every frame, the
// once-a-second ping check and the invitation that arrives during a play.
// The rules (direction codes, the ping silence) are play_rules'; the host's
// messages write the play state between frames.
#include <cstdio>
#include <string>

#include "engine/platform/FileUtils.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/JNIManager.h"
#include "ui/ChoicePopup.h"
#include "ui/TextFit.h"

using namespace engine;

namespace {

constexpr int kRaceDisplayZ = 2;
constexpr int kInvitationZ = 200;
// Dark grey: readable on both panels (contrast above 7:1); the light grey
// (166, 166, 166) a first layout had was about 2:1.
const Color3B kCaptionColor(80, 80, 80);
// The opponent's name ends this far inside the right edge of its panel.
constexpr float kNameMargin = 8;
// A darker red than (255, 0, 0), which is below 4:1 on the light panels.
const Color3B kWinColor(200, 0, 0);
const Color3B kLoseColor(0, 0, 255);

// "flag/%s.png" of a country code, "flag/none.png" when there is no such picture.
std::string flagImage(const char* country) {
    char name[48];
    std::snprintf(name, sizeof name, "flag/%s.png", country ? country : "none");
    if (!FileUtils::getInstance()->isFileExist(name)) return "flag/none.png";
    return name;
}

}  // namespace

void GameScene::buildRaceDisplay() {
    GameManager* gm = GameManager::Instance();
    PlayerInfo* player = PlayerInfo::Instance();
    // Positions the host reports are checked against this maze.
    gm->setRaceGrid(maze_->getColumns(), maze_->getRows());

    auto addSprite = [this](const std::string& image, Vec2 at) -> RefPtr<Sprite> {
        RefPtr<Sprite> sprite = Sprite::create(image);
        if (!sprite) return nullptr;
        sprite->setPosition(at);
        addChild(sprite.get(), kRaceDisplayZ);
        return sprite;
    };
    auto addLabel = [this](const std::string& text, float size, Color3B color, Vec2 anchor,
                           Vec2 at) -> RefPtr<Label> {
        RefPtr<Label> label = Label::create(text, "Arial", size);
        if (!label) return nullptr;
        label->setColor(color);
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        addChild(label.get(), kRaceDisplayZ);
        return label;
    };
    auto count = [](const char* format, int n) {
        char text[24];
        std::snprintf(text, sizeof text, format, n);
        return std::string(text);
    };
    const Vec2 left(0, 0.5f);

    // Own panel.
    if (RefPtr<Sprite> panel = Sprite::create("ingame/1p.png")) {
        const Size size = panel->getContentSize();
        panel->setPosition(size.width / 2 + 10, 725 - size.height / 2);
        addChild(panel.get(), kRaceDisplayZ);
    }
    addLabel("YOU", 20, kCaptionColor, Vec2(0.5f, 0.5f), Vec2(80, 700));
    addSprite("ingame/1p_bug.png", Vec2(40, 675));
    myWinLabel = addLabel(count("W %d", player->getWinCount()), 15, kWinColor, left, Vec2(60, 675));
    myLoseLabel = addLabel(count("L %d", player->getLoseCount()), 15, kLoseColor, left, Vec2(130, 675));
    addSprite(flagImage(gm->getMyCountry()), Vec2(40, 700));

    // Opponent panel.
    float nameRight = 480;
    if (RefPtr<Sprite> panel = Sprite::create("ingame/2p.png")) {
        panel->setPosition(320, 725 - panel->getContentSize().height / 2);
        addChild(panel.get(), kRaceDisplayZ);
        nameRight = 320 + panel->getContentSize().width / 2 - kNameMargin;
    }
    addSprite("ingame/2p_bug.png", Vec2(250, 675));
    if (RefPtr<Label> name = addLabel("", 20, kCaptionColor, left, Vec2(270, 700)))
        text_fit::setFitted(name.get(), gm->getEnemyName(), nameRight - 270);
    enemyWinLabel = addLabel(count("W %d", gm->getEnemyWinCount()), 15, kWinColor, left, Vec2(270, 675));
    enemyLoseLabel = addLabel(count("L %d", gm->getEnemyLoseCount()), 15, kLoseColor, left, Vec2(340, 675));
    addSprite(flagImage(gm->getEnemyCountry()), Vec2(250, 700));
}

void GameScene::sendMyPosition(float) {
    const float rotation = myMarker ? myMarker->getRotation() : 0.0f;
    JNIManager::Instance()->cpp2javaSendPosition(JNIType::MULTI_SEND_POSITION, me.column, me.row,
                                                 play_rules::directionForRotation(rotation));
}

void GameScene::receiveEnemyCoordinate(float) {
    if (!enemyMarker) return;
    GameManager* gm = GameManager::Instance();
    const int x = gm->getEnemyX();
    const int y = gm->getEnemyY();
    enemyMarker->setPosition(cellCenter(x, y));
    enemy.column = x;
    enemy.row = y;
    float rotation = 0;
    if (play_rules::rotationForDirection(gm->getEnemyV(), rotation)) enemyMarker->setRotation(rotation);
}

void GameScene::checkPing(float) {
    GameManager* gm = GameManager::Instance();
    const play_rules::PingCheck check =
        play_rules::checkPing(gm->isPlaying(), gm->isReceivedPing(), gm->getLatencyTime());
    if (check.sendProbe) {
        JNIManager::Instance()->cpp2java(JNIType::MULTI_PING);
        gm->sendPing();
    }
    if (check.countSilence) gm->increaseLatenctTime();
    if (check.opponentGone) gm->enemyLeftGame();
}

void GameScene::offerInvitation() {
    ChoicePopup::offerInvitation(this, kInvitationZ);
}
