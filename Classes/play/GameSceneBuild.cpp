// Building the play scene: sizes, HUD of the mode, margins, markers, trails,
// the pause and hint buttons and the back key.
//
// Sections, in order: addOutline, createScene, create, GameScene, ~GameScene, isRace, gameMode,
//  init, makeMarker, addLevelNumber, buildStageDisplay, buildTimeAttackDisplay, flatSprite,
//  buildMargins, initGame, addPauseLayer, callback_MenuBtn, setTouchable, callback_removeSelf,
//  nextTutorialLevel, onKeyBack, cellCenter.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "maze/LevelTable.h"
#include "overlays/GameoverLayer.h"
#include "overlays/PauseLayer.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "records/ShownTime.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "ui/ChoicePopup.h"

using namespace engine;

namespace {

constexpr const char* kWhite = "white.png";
constexpr int kMarkerFullSizeCell = 30;
const Color3B kPressedTint(166, 166, 166);
const Color3B kMyStreakColor(255, 122, 33);
const Color3B kEnemyStreakColor(33, 184, 255);
constexpr int kScreenWidth = 480;
// The best time on the cream plate of "ingame/timemode_best.png".
const Color3B kBestTimeColor(110, 55, 0);
const Color3B kBestTimeOutline(255, 214, 110);

// Gives a label an outline: eight copies of its text in `color`, one point
// around it, drawn behind it.
void addOutline(Label* label, Color3B color) {
    static const Vec2 kOffsets[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const Vec2& offset : kOffsets) {
        RefPtr<Label> copy = Label::create(label->getString(), label->getFontName(), label->getFontSize());
        copy->setAnchorPoint(Vec2(0, 0));
        copy->setPosition(offset);
        copy->setColor(color);
        label->addChild(copy.get(), -1);
    }
}

}  // namespace

RefPtr<Scene> GameScene::createScene() {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<GameScene> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer.get(), 0);
    return scene;
}

RefPtr<GameScene> GameScene::create() {
    RefPtr<GameScene> layer(new GameScene());
    if (!layer->init()) return nullptr;
    return layer;
}

GameScene::GameScene() : maze_(std::make_unique<MazeModel>()) {
    JNIManager::Instance()->cpp2java(JNIType::BANNER_SHOW);
    // The dark-mode counts start at PlayState's initial values and the move
    // budget at the maze model's, whatever the mode; the darkness, the items
    // and their lights are GameSceneDark.cpp's.
}

GameScene::~GameScene() {
    engine::log("game scene dealloc");
    // The model owns the cells and the route stack and frees them with itself.
}

bool GameScene::isRace() const {
    return GameManager::Instance()->isNetWork();
}
int GameScene::gameMode() const {
    return GameManager::Instance()->getGameMode();
}

bool GameScene::init() {
    GameManager* gm = GameManager::Instance();
    JNIManager* jni = JNIManager::Instance();
    const int mode = gameMode();

    // 2. Music and the play messages.
    SoundManager::Instance()->playBgm(mode == GameMode::DARK ? BGM_LIST::DARK_BGM : BGM_LIST::BGM);
    jni->cpp2java(JNIType::PLAY_START);

    // 3. Race or mode message.
    if (isRace()) {
        // The ping check and the race display: GameSceneRace.cpp.
        jni->cpp2java(JNIType::MULTI_PING);
        jni->cpp2java(JNIType::PLAY_MULTI_MODE);
        gm->receivePing();
        schedule([this](float dt) { checkPing(dt); }, "checkPing", play_rules::kPingInterval);
        SoundManager::Instance()->playSound(SOUND_LIST::INTRO_MULTI);
    } else if (mode == GameMode::TIME_ATTACK) {
        jni->cpp2java(JNIType::PLAY_TIME_ATTACK_MODE);
    } else if (mode == GameMode::DARK) {
        jni->cpp2java(JNIType::PLAY_DARK_MODE);
    } else {
        jni->cpp2java(JNIType::PLAY_STAGE_MODE);
    }

    // 4. Tutorial on level 1.
    const int level = gm->getCurrentLevel();
    tutorial = level == 1;
    tutorialStep = 0;
    tutorialCounter = 0;

    // 5. Geometry and play parameters of the level.
    const LevelInfo& info = level_table::forLevel(level);
    cellSize = info.cellSize;
    offsetX = info.offset;
    offsetY = info.offset;
    // A maze wider than the screen between its margins (484 points on levels
    // 101-200) stands centred across it; drawMaze keeps its outer walls on screen.
    if (info.columns * cellSize + 2 * offsetX > kScreenWidth)
        offsetX = (kScreenWidth - info.columns * cellSize) / 2;
    wallWidth = float(info.wallWidth);
    cellMoveTime = info.cellMoveTime;
    maze_->setLevel(level);  // columns, rows, moveLimitRatio

    // 6.
    // A new play: the clocks at 0, the time limit and ratios of the level.
    play_ = play_rules::newPlay(mode, isRace(), level, gm->getCUrrentLevelDarkMode());
    borderColor = Color3B(120, 80, 25);
    maze_->nextLevelFileNumber = 1;

    // 7.
    Director* director = Director::getInstance();
    if (director->isPaused()) director->resume();
    scheduleUpdate();
    setKeypadEnabled(true);
    gm->resetGame();
    // The opponent left between the start (9) and this build: the race ends
    // at once as one the opponent left.
    if (isRace() && gm->isEnemyLeft()) gm->enemyLeftGame();

    // 8. Maze batch, background, top decoration.
    mazeBatch =
        SpriteBatchNode::create(kWhite, size_t(maze_->getColumns()) * size_t(maze_->getRows()) * 2 + 8);
    if (!mazeBatch) return false;
    addChild(mazeBatch.get(), 1);
    routeBatch_ = SpriteBatchNode::createWithTexture(mazeBatch->getTexture(), 256);
    addChild(routeBatch_.get(), 1);
    if (RefPtr<Sprite> background = Sprite::create("ingame/background.png")) {
        background->setPosition(240, 400);
        addChild(background.get(), 0);
    }
    treeSprite = Sprite::create("stage/stage_tree.png");
    if (treeSprite) {
        treeSprite->setPosition(240, 800 - treeSprite->getContentSize().height / 2);
        addChild(treeSprite.get(), 2);
    }

    // 9. Pause button.
    RefPtr<Sprite> pauseNormal = Sprite::create("ingame/pause.png");
    RefPtr<Sprite> pausePressed = Sprite::create("ingame/pause.png");
    if (pauseNormal && pausePressed) {
        pausePressed->setColor(kPressedTint);
        RefPtr<MenuItemSprite> pauseItem = MenuItemSprite::create(
            pauseNormal.get(), pausePressed.get(), [this](MenuItem* item) { callback_MenuBtn(item); });
        pauseItem->setTag(kPauseButtonTag);
        const Vec2 origin = director->getVisibleOrigin();
        const Size visible = director->getVisibleSize();
        const Size item = pauseItem->getContentSize();
        pauseItem->setPosition(origin.x + visible.width - item.width / 2,
                               origin.y + visible.height - 75 - 8 - item.height / 2);
        RefPtr<Menu> menu = Menu::create({pauseItem.get()});
        menu->setPosition(0, -10);
        addChild(menu.get(), 2);
    }

    // 10. Own marker and trail.
    myMarker = makeMarker("ingame/1p_bug.png");
    if (!myMarker) return false;
    addChild(myMarker.get(), 3);
    myStreak = MotionStreak::create(1.0f, 1.0f, 2.0f, kMyStreakColor, kWhite);
    if (myStreak) {
        myStreak->setFastMode(false);
        myStreak->setPosition(myMarker->getPosition());
        addChild(myStreak.get(), 1);
    }

    // 11. Race only: the opponent's marker and trail.
    if (isRace()) {
        enemyMarker = makeMarker("ingame/2p_bug.png");
        if (enemyMarker) addChild(enemyMarker.get(), 2);
        enemyStreak = MotionStreak::create(1.0f, 1.0f, 2.0f, kEnemyStreakColor, kWhite);
        if (enemyStreak) {
            enemyStreak->setFastMode(false);
            addChild(enemyStreak.get(), 1);
        }
    }

    // 12. The display of the mode.
    if (isRace()) {
        buildRaceDisplay();
    } else if (mode == GameMode::DARK) {
        buildDarkDisplay();
    } else if (mode == GameMode::TIME_ATTACK) {
        buildTimeAttackDisplay();
    } else {
        buildStageDisplay();
    }

    // 13. Margins.
    buildMargins();

    // 14.
    initGame(0);

    // Pictures of the moments to come, read and decoded ahead of time: the
    // pause and result overlays (whose twinkle is also the hint's sparkle).
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    cache->preload(PauseLayer::pictures());
    cache->preload(GameoverLayer::pictures());
    // And the texts of the pause overlay's questions, whose first use of a
    // character would otherwise cost the frame they open in.
    ChoicePopup::prepareMessage(ChoicePopupType::GO_TO_MAIN);
    ChoicePopup::prepareMessage(ChoicePopupType::RESTART);
    return true;
}

RefPtr<Sprite> GameScene::makeMarker(const char* image) {
    RefPtr<Sprite> marker = Sprite::create(image);
    if (!marker) return nullptr;
    if (cellSize < kMarkerFullSizeCell) marker->setScale(float(cellSize) / float(kMarkerFullSizeCell));
    RefPtr<ScaleBy> grow = ScaleBy::create(0.5f, 1.1f);
    ActionPtr shrink = grow->reverseFinite();
    marker->runAction(RepeatForever::create(Sequence::create({grow, shrink})));
    return marker;
}

void GameScene::addLevelNumber(int number, float y) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    for (int i = 0; digits[i] != '\0'; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ingame/num%c.png", digits[i]);
        if (RefPtr<Sprite> digit = Sprite::create(name)) {
            digit->setPosition(60.0f + 15.0f * float(i), y);
            digit->setScale(0.7f);
            addChild(digit.get(), 2);
        }
    }
}

void GameScene::buildStageDisplay() {
    if (RefPtr<Sprite> frame = Sprite::create("ingame/ui_time002.png")) {
        frame->setPosition(170, 700);
        addChild(frame.get(), 2);
    }
    timeIcon = Sprite::create("ingame/ui_time000.png");
    if (timeIcon) {
        timeIcon->setPosition(30, 700);
        addChild(timeIcon.get(), 2);
    }
    if (RefPtr<Sprite> barSprite = Sprite::create("ingame/ui_time001.png")) {
        timeBar = ProgressTimer::create(barSprite.get());
        timeBar->setType(ProgressTimer::Type::Bar);
        timeBar->setMidpoint(Vec2(0, 0.5f));
        timeBar->setBarChangeRate(Vec2(1, 0));
        timeBar->setPercentage(99.999f);
        timeBar->setPosition(190, 700);
        addChild(timeBar.get(), 2);
    }
    const Vec2 bar = timeBar ? timeBar->getPosition() : Vec2(190, 700);
    const float barWidth = timeBar ? timeBar->getContentSize().width : 270.0f;
    starMarker0 = Sprite::create("ingame/ui_timestar000.png");
    if (starMarker0) {
        starMarker0->setPosition(bar.x - barWidth / 2 - 1, bar.y - 7);
        addChild(starMarker0.get(), 3);
    }
    starMarker1 = Sprite::create("ingame/ui_timestar100.png");
    if (starMarker1) {
        starMarker1->setPosition(bar.x + barWidth / 2 - float(int(play_.twoStarRatio * 270)), bar.y - 13);
        addChild(starMarker1.get(), 3);
    }
    starMarker2 = Sprite::create("ingame/ui_timestar200.png");
    if (starMarker2) {
        starMarker2->setPosition(bar.x + barWidth / 2 - float(int(play_.threeStarRatio * 270)), bar.y - 12);
        addChild(starMarker2.get(), 3);
    }

    RefPtr<Sprite> lensNormal = Sprite::create("ingame/ui_lens.png");
    RefPtr<Sprite> lensPressed = Sprite::create("ingame/ui_lens.png");
    if (lensNormal && lensPressed) {
        lensPressed->setScale(0.95f);
        searchButton = MenuItemSprite::create(lensNormal.get(), lensPressed.get(),
                                              [this](MenuItem* item) { callback_MenuBtn(item); });
        searchButton->setTag(kSearchButtonTag);
        searchButton->setPosition(380, 680);
        RefPtr<Menu> menu = Menu::create({searchButton.get()});
        menu->setPosition(0, 0);
        addChild(menu.get(), 2);
    }
    searchCountBase = Sprite::create("ingame/ea.png");
    if (searchCountBase) {
        searchCountBase->setPosition(380, 658);
        addChild(searchCountBase.get(), 3, kSearchCountBaseTag);
    }
    const int items = PlayerInfo::Instance()->getSearchItem();
    const int shown = items < 1 ? 0 : (items > 3 ? 3 : items);
    char name[32];
    std::snprintf(name, sizeof name, "ingame/ea%02d.png", shown);
    searchCountSprite = Sprite::create(name);
    if (searchCountSprite) {
        searchCountSprite->setPosition(370, 658);
        addChild(searchCountSprite.get(), kSearchCountZ, kSearchCountTagBase + shown);
    }

    if (RefPtr<Sprite> caption = Sprite::create("ingame/no.png")) {
        caption->setPosition(30, 660);
        addChild(caption.get(), 2);
    }
    addLevelNumber(GameManager::Instance()->getCurrentLevel(), 659);
}

void GameScene::buildTimeAttackDisplay() {
    RefPtr<Sprite> timeCaption = Sprite::create("ingame/timemode_time.png");
    const Vec2 timeAt(115, 686);
    if (timeCaption) {
        timeCaption->setPosition(timeAt);
        addChild(timeCaption.get(), 2);
    }
    RefPtr<Sprite> bestCaption = Sprite::create("ingame/timemode_best.png");
    const Vec2 bestAt(330, 680);
    if (bestCaption) {
        bestCaption->setPosition(bestAt);
        addChild(bestCaption.get(), 2);
    }

    const ShownTime best = ShownTime::of(PlayerInfo::Instance()->getBestTimeAttackTime());
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", best.minutes, best.seconds);
    RefPtr<Label> bestLabel = Label::create(text, "Arial", 20);
    bestLabel->setPosition(bestAt.x, bestAt.y - 8);
    bestLabel->setColor(kBestTimeColor);
    addOutline(bestLabel.get(), kBestTimeOutline);
    addChild(bestLabel.get(), 2);
    std::snprintf(text, sizeof text, ".%02d", best.hundredths);
    RefPtr<Label> bestFraction = Label::create(text, "Arial", 15);
    bestFraction->setAnchorPoint(Vec2(0, 0));
    bestFraction->setPosition(bestLabel->getContentSize().width, 1);
    bestFraction->setColor(kBestTimeColor);
    addOutline(bestFraction.get(), kBestTimeOutline);
    bestLabel->addChild(bestFraction.get(), 1);

    timeLabel = Label::create("00:00", "Arial", 32);
    timeLabel->setPosition(timeAt.x + 20, timeAt.y - 6);
    addChild(timeLabel.get(), 2);
    timeFractionLabel = Label::create(".00", "Arial", 20);
    timeFractionLabel->setAnchorPoint(Vec2(0, 0));
    timeFractionLabel->setPosition(timeLabel->getContentSize().width, 3);
    timeLabel->addChild(timeFractionLabel.get(), 1);
}

RefPtr<Sprite> GameScene::flatSprite(Vec2 centre, float width, float height, Color3B color) {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(mazeBatch->getTexture());
    sprite->setPosition(centre);
    sprite->setScale(width, height);
    sprite->setColor(color);
    return sprite;
}

void GameScene::buildMargins() {
    const float mazeHeight = float(maze_->getRows() * cellSize);
    const float side = float(std::max(0, offsetX));  // none for a centred maze wider than the screen
    struct Strip {
        Vec2 anchor, position;
        float width, height;
    };
    const Strip strips[4] = {
        {Vec2(0, 0), Vec2(0, 0), 480.0f, float(offsetY)},
        {Vec2(0, 0), Vec2(0, float(offsetY) + mazeHeight), 480.0f, float(offsetY)},
        {Vec2(0, 0), Vec2(0, 0), side, 2.0f * float(offsetY) + mazeHeight},
        {Vec2(1, 0), Vec2(480, 0), side, 2.0f * float(offsetY) + mazeHeight},
    };
    for (const Strip& s : strips) {
        RefPtr<Sprite> strip = flatSprite(s.position, s.width, s.height, borderColor);
        strip->setAnchorPoint(s.anchor);
        mazeBatch->addChild(strip.get(), 5);
    }
}

void GameScene::initGame(int) {
    setTouchEnabled(false);
    maze_->routeLength = 0;
    maze_->route.init();
    initMaze();
    const int level = GameManager::Instance()->getCurrentLevel();
    // The play still opens (on a grid of closed cells, with no route), but the
    // missing file is in the log.
    if (!readMapfile(level))
        ENGINE_LOG_ERROR("play: no level file for level %d, the maze stays closed", level);
    searchRoot();
    if (gameMode() == GameMode::DARK && !isRace()) searchJunction();
    drawMaze();
    moveDirection = 0;
    me = Character();
    if (isRace()) {
        enemy = Character();
        enemy.column = maze_->getColumns() - 1;
        enemy.row = maze_->getRows() - 1;
    }
    setCharacterPosition();
    controlType = kControlFourWay;
    drawStartEffect();
}

void GameScene::addPauseLayer() {
    if (getChildByTag(kPauseLayerTag)) return;
    if (RefPtr<PauseLayer> pause = PauseLayer::create()) {
        addChild(pause.get(), 100, kPauseLayerTag);
        // The overlay hides the maze: a torch being dragged is not dropped
        // blind behind it.
        releasePressedItem();
    }
}

void GameScene::callback_MenuBtn(Node* sender) {
    if (!sender) return;
    SoundManager* sound = SoundManager::Instance();
    switch (sender->getTag()) {
        case kPauseButtonTag:
            sound->playSound(SOUND_LIST::BUTTON);
            addPauseLayer();
            break;
        case kSearchButtonTag:
            sound->playSound(SOUND_LIST::BUTTON);
            sound->playSound(SOUND_LIST::USED_ITEM);
            if (routeBatch_->getChildByTag(kRouteSegmentTag)) return;  // the route is already shown
            PlayerInfo::Instance()->setSearchItem(-1);
            drawRoad();
            break;
        case kSearchButtonEmptyTag: {
            sound->playSound(SOUND_LIST::BUTTON);
            // Five blinks that end fully visible (dim, then back), restarted
            // from full opacity when pressed again during a blink.
            constexpr int kBlinkActionTag = 7001;
            sender->stopActionByTag(kBlinkActionTag);
            sender->setOpacity(255);
            RefPtr<Action> blink =
                Repeat::create(Sequence::create({FadeOut::create(0.1f), FadeIn::create(0.1f)}), 5);
            blink->setTag(kBlinkActionTag);
            sender->runAction(blink);
            break;
        }
        default:
            break;
    }
}

void GameScene::setTouchable(Node*, void* data) {
    setTouchEnabled(reinterpret_cast<intptr_t>(data) == 1);
}

void GameScene::callback_removeSelf(Node* node) {
    if (!node) return;
    if (node->getUserData() == 1) SoundManager::Instance()->playSound(SOUND_LIST::HINT_ITEM_OUT);
    if (node->getUserData() == 2) ++tutorialCounter;
    RefPtr<Node> keep(node);  // the node may be running the action that called us
    node->removeFromParentAndCleanup(true);
}

void GameScene::nextTutorialLevel() {
    ++tutorialStep;
    tutorialCounter = 0;
}

void GameScene::onKeyBack() {
    if (getChildByTag(kPauseLayerTag) || getChildByTag(kResultLayerTag)) return;
    addPauseLayer();
}

Vec2 GameScene::cellCenter(int column, int row) const {
    return Vec2(float(offsetX + column * cellSize + cellSize / 2),
                float(offsetY + row * cellSize + cellSize / 2));
}
