// Sections: buttons; stage mode; time attack; dark mode; race.

#include "overlays/GameoverLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/Scale9Sprite.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/platform/Log.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "records/ShownTime.h"
#include "shell/GameFlow.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "ui/OverlayWidgets.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr float kButtonY = 125;
// Cuts the star and flash frames, and its size is also used for the empty frame that ends the
// flash, so the frames of both animations share one size.
const engine::Rect kStarRect(0, 0, 168, 163);
const char* kGotoMainKey = "GameoverLayer::gotoMain";

void send(JNIType::Type code) {
    JNIManager::Instance()->cpp2java(code);
}

// `pattern` must hold exactly one conversion that takes an int, such as %d, %02d or %c; a char
// passed as `value` works with %c. The result is cut at 31 characters, so longer picture paths
// would lose their end.
std::string format(const char* pattern, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Scale by `factor` over `seconds` and back, forever.
RefPtr<engine::Action> pulse(float seconds, float factor) {
    // One beat lasts twice `seconds`: pulse(0.5f, 1.05f) grows by 5 percent for half a second and
    // shrinks back in the next half.
    RefPtr<engine::ScaleBy> grow = engine::ScaleBy::create(seconds, factor);
    return engine::RepeatForever::create(engine::Sequence::create({grow, grow->reverseFinite()}));
}

}  // namespace

RefPtr<GameoverLayer> GameoverLayer::create() {
    RefPtr<GameoverLayer> layer(new GameoverLayer());
    if (!layer->init()) return nullptr;
    return layer;
}

// Builds the overlay for the play that has just ended and also counts a race through win() or
// lose(), so creating the layer a second time for the same race would count it again. The veil is
// made before any of that; if it fails, nothing has been counted or played yet.
bool GameoverLayer::init() {
    setKeypadEnabled(true);
    GameManager* gm = GameManager::Instance();
    PlayerInfo* player = PlayerInfo::Instance();

    const bool won = gm->isWin();
    RefPtr<engine::Menu> veil =
        overlay_widgets::makeVeil(won ? engine::Color3B::white() : engine::Color3B::black(), 200);
    if (!veil) return false;
    addChild(veil.get(), 0);

    drawClearMenu();
    if (won) SoundManager::Instance()->playSound(SOUND_LIST::WIN_AND_CLEAR);

    // The race test comes first, so in a race the game mode has no say in which result is drawn.
    if (gm->isNetWork()) {
        if (won) {
            player->win();
            drawWin();
        } else {
            player->lose();
            drawLose();
        }
    } else if (gm->getGameMode() == GameMode::TIME_ATTACK) {
        drawTimeAttackResult();
    } else if (gm->getGameMode() == GameMode::DARK) {
        if (won)
            drawDarkModeClear();
        else
            drawDarkModeGameOver();
    } else {
        if (won)
            drawStageClear();
        else
            drawGameOver();
    }
    // Called after the branches so that a race has already been counted when achievements are
    // reported.
    player->sendAllAchievement();
    return true;
}

// A picture newly used by one of the draw methods has to be added here by hand, or it will not be
// read ahead of time. The list comes to 53 names: 25 fixed, 2 stars, 6 flash frames and 20 digits.
std::vector<std::string> GameoverLayer::pictures() {
    std::vector<std::string> names = {
        "ingame/button_menu.png",
        "ingame/button_retry.png",
        "ingame/button_next.png",
        "ingame/stageclear.png",
        "ingame/starbg.png",
        "ingame/cleartime.png",
        "ingame/game.png",
        "ingame/over.png",
        "ingame/result.png",
        "ingame/besttime.png",
        "ingame/newrecord.png",
        "ingame/perfect.png",
        "mainmenu/popup.png",
        "ingame/item_lightning.png",
        "ingame/point100.png",
        "ingame/item_light-bulb.png",
        "ingame/point30.png",
        "ingame/point.png",
        "ingame/bestpoint.png",
        "ingame/move.png",
        "ingame/warning.png",
        "ingame/win.png",
        "ingame/win_twinkle.png",
        "ingame/lose.png",
        "white.png",
    };
    for (int i = 0; i < 2; ++i) names.push_back(format("ingame/star00%d.png", i));
    for (int i = 0; i < 6; ++i) names.push_back(format("ingame/starlight00%d.png", i));
    // The loop runs over characters, not numbers, to match the %c in the patterns that addDigits()
    // fills too: '7' gives ingame/num7.png and ingame/bnum7.png.
    for (char c = '0'; c <= '9'; ++c) {
        names.push_back(format("ingame/num%c.png", c));
        names.push_back(format("ingame/bnum%c.png", c));
    }
    return names;
}

// The returned pointer does not own the sprite; the layer does, as its parent, so it is valid
// while the sprite stays a child. Callers that go on to use it test for null first.
engine::Sprite* GameoverLayer::addPicture(const std::string& image, Vec2 position, int zOrder) {
    RefPtr<engine::Sprite> sprite = engine::Sprite::create(image);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    addChild(sprite.get(), zOrder);
    return sprite.get();
}

// `pattern` takes the digit as a character (%c). Places are counted from the index in `digits`, so
// a digit whose picture is missing leaves a gap and the ones after it are first set at their usual
// places. A step of 0 serves for a single digit.
void GameoverLayer::addDigits(const std::string& pattern, const std::string& digits, Vec2 start, float step,
                              int zOrder, float scale, float right) {
    std::vector<engine::Sprite*> row;
    for (size_t i = 0; i < digits.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern.c_str(), digits[i]);
        if (engine::Sprite* digit = addPicture(name, Vec2(start.x + step * float(i), start.y), zOrder)) {
            digit->setScale(scale);
            row.push_back(digit);
        }
    }
    // A number too long for its board (a saturated or edited record) is drawn
    // narrower, from the same first digit, so that it ends at `right`.
    if (right <= 0 || row.size() < 2) return;
    const float half = row.back()->getContentSize().width * scale / 2;
    // Distance from the centre of the first digit to the right edge of the last. With start.x =
    // 265, step 25 and digits 20 wide, eight digits reach 7 * 25 + 10 = 185 and would end at 450.
    const float reach = step * float(digits.size() - 1) + half;
    if (start.x + reach <= right) return;
    // Shrinks step and digits by one factor, so the whole reach shrinks with it. For the row above
    // and right = 428, k = 163 / 185, about 0.88, and the row ends at 265 + 163 = 428. The max()
    // keeps a start beyond `right` from giving a negative scale.
    const float k = std::max(0.0f, right - start.x) / reach;
    for (size_t i = 0; i < row.size(); ++i) {
        row[i]->setPositionX(start.x + step * k * float(i));
        row[i]->setScale(scale * k);
    }
}

// ---------------------------------------------------------------- buttons

void GameoverLayer::drawClearMenu() {
    GameManager* gm = GameManager::Instance();
    // Next is offered after a won stage or dark-mode play. Otherwise the button is still created,
    // but x = 600 puts it outside the 480-wide screen, and menu and retry move towards the middle.
    const bool threeButtons = !gm->isNetWork() && gm->getGameMode() != GameMode::TIME_ATTACK && gm->isWin();
    const float x[3] = {threeButtons ? 110.f : 160.f, threeButtons ? 240.f : 300.f,
                        threeButtons ? 370.f : 600.f};
    const char* images[3] = {"ingame/button_menu.png", "ingame/button_retry.png", "ingame/button_next.png"};

    auto handler = [this](engine::MenuItem* sender) { callback_MenuBtn(sender); };
    std::vector<engine::MenuItem*> items;
    // The menu is built from raw pointers after the loop. These references keep the items alive
    // until then; without them an item would be freed at the end of its own pass.
    std::vector<RefPtr<engine::MenuItemSprite>> keep;
    // The tag doubles as the index into x and images, so both arrays must follow the order of
    // kMenuTag, kRetryTag and kNextTag. A picture that cannot be loaded costs just its own button,
    // which is why retryButton_ may stay null.
    for (int tag = 0; tag < 3; ++tag) {
        RefPtr<engine::MenuItemSprite> item = overlay_widgets::makeButton(images[tag], handler);
        if (!item) continue;
        item->setTag(tag);
        item->setPosition(x[tag], kButtonY);
        if (tag == kRetryTag) retryButton_ = item.get();
        items.push_back(item.get());
        keep.push_back(item);
    }
    RefPtr<engine::Menu> menu = engine::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu.get(), 3);
}

void GameoverLayer::callback_MenuBtn(engine::MenuItem* sender) {
    if (leaving_) return;
    // Opening another scene may drop the last other reference to this layer; this one lets the
    // handler finish first.
    RefPtr<GameoverLayer> keep(this);
    GameManager* gm = GameManager::Instance();
    switch (sender->getTag()) {
        case kMenuTag:
            if (gm->isNetWork()) send(JNIType::MULTI_LEAVE_ROOM);
            leaveForMainMenu();
            break;
        case kRetryTag:
            if (gm->isNetWork()) {
                // With the opponent gone there is nobody to rematch, so the press changes nothing
                // and the button stays enabled.
                if (gm->isEnemyLeft()) return;
                gm->makeRandomMapLevel();
                if (retryButton_) {
                    // Disabled and tinted so that a second press cannot ask for the rematch twice.
                    // leaving_ is not set here, so the menu button still works while the player
                    // waits.
                    retryButton_->setEnabled(false);
                    retryButton_->setColor(overlay_widgets::kPressedTint);
                }
                send(JNIType::MULTI_REMATCH);
                return;  // the host starts the rematch
            }
            // Time attack gets its level from this call before the scene opens; the other modes
            // replay with the play state as it stands.
            if (gm->getGameMode() == GameMode::TIME_ATTACK) game_flow::drawTimeAttackLevel();
            game_flow::openPlayScene();
            break;
        case kNextTag:
            // Must come before the scene is opened, since this call is all that sets next apart
            // from a stage retry.
            gm->nextLevel();
            game_flow::openPlayScene();
            break;
        default:
            break;
    }
}

void GameoverLayer::onKeyBack() {
    if (leaving_) return;
    leaveForMainMenu();
}

// Callers check leaving_ first, because this method does not: a second run would ask for another
// ad. The flag is not cleared again, so once this has run the layer takes no more input and just
// waits for gotoMain().
void GameoverLayer::leaveForMainMenu() {
    leaving_ = true;
    send(JNIType::FULL_AD_SHOW);
    scheduleOnce([this](float dt) { gotoMain(dt); }, kGotoMainKey, 0.4f);
}

void GameoverLayer::gotoMain(float) {
    game_flow::goToMainMenu();
}

// ---------------------------------------------------------------- stage mode

void GameoverLayer::drawStageClear() {
    // The clamp keeps the count in 0..2 whatever the grade is, so a grade of 5 is treated as 2.
    starsToShow = std::clamp(GameManager::Instance()->getClearGrade(), 0, 2);
    addPicture("ingame/stageclear.png", Vec2(240, 500), 2);
    for (float x : {155.f, 240.f, 325.f}) addPicture("ingame/starbg.png", Vec2(x, 390), 2);
    // Reset before the timer starts, because drawStar() works out the place of a star from this
    // count.
    starsShown = 0;
    schedule([this](float dt) { drawStar(dt); }, "GameoverLayer::drawStar", 0.5f, starsToShow + 1);
    drawClearTime_Stage();
}

// Timer callback that adds one star, plays its two frames and then starts the flash. The count
// moves on in drawStarLight(), not here. The star animation takes 2 * 0.1 = 0.2 s and the timer
// ticks every 0.5 s, so the next star finds the new count; an interval shorter than the animation
// would put two stars on the same place.
void GameoverLayer::drawStar(float) {
    engine::log("draw star");
    std::vector<RefPtr<engine::SpriteFrame>> frames;
    for (int i = 0; i < 2; ++i) {
        RefPtr<engine::SpriteFrame> frame =
            engine::SpriteFrame::create(format("ingame/star00%d.png", i), kStarRect);
        // A missing frame ends the call before anything is added, so neither the star nor its
        // flash appears and the count stays as it is.
        if (!frame) return;
        frames.push_back(frame);
    }
    RefPtr<engine::Sprite> star = engine::Sprite::createWithSpriteFrame(frames[0].get());
    // Counts 0, 1 and 2 give x = 155, 240 and 325, the places of the star backgrounds set in
    // drawStageClear().
    const Vec2 position(float((starsShown - 1) * 85 + 240), 390);
    star->setPosition(position);
    addChild(star.get(), 3);
    RefPtr<engine::Animation> animation = engine::Animation::create(frames, 0.1f);
    // The callback takes a copy of `position`, since the local is gone when the animation ends.
    star->runAction(engine::Sequence::create({engine::Animate::create(animation.get()),
                                              engine::CallFuncN::create([this, position](engine::Node* node) {
                                                  drawStarLight(node, position);
                                              })}));
}

// Unlike in drawStar(), a missing picture merely shortens the flash. The empty frame added after
// the loop guarantees that frames[0] exists even if no picture loads. With all six pictures the
// flash lasts 7 * 0.08 = 0.56 s.
void GameoverLayer::drawStarLight(engine::Node*, Vec2 position) {
    engine::log("draw star light");
    std::vector<RefPtr<engine::SpriteFrame>> frames;
    for (int i = 0; i < 6; ++i) {
        RefPtr<engine::SpriteFrame> frame =
            engine::SpriteFrame::create(format("ingame/starlight00%d.png", i), kStarRect);
        if (frame) frames.push_back(frame);
    }
    frames.push_back(engine::SpriteFrame::createEmpty(kStarRect.size));  // the flash ends invisible
    RefPtr<engine::Sprite> light = engine::Sprite::createWithSpriteFrame(frames[0].get());
    light->setPosition(position);
    addChild(light.get(), 3);
    light->runAction(engine::Animate::create(engine::Animation::create(frames, 0.08f).get()));
    // Frees the next place for drawStar().
    ++starsShown;
}

void GameoverLayer::drawClearTime_Stage() {
    addPicture("ingame/cleartime.png", Vec2(240, 310), 2);
    // A negative time counts as 0. The minutes have room for one digit and stop at 9, while the
    // seconds are not capped: 125 s shows 2 and 05, and 754 s shows 9 and 34.
    const int t = std::max(0, GameManager::Instance()->getClearTime());
    addDigits("ingame/num%c.png", format("%02d", t % 60), Vec2(335, 310), 20, 2);
    addDigits("ingame/num%c.png", format("%d", std::min(t / 60, 9)), Vec2(280, 310), 0, 2);
}

// Also the first part of the dark-mode result, which places its move count below these two
// pictures.
void GameoverLayer::drawGameOver() {
    if (engine::Sprite* game = addPicture("ingame/game.png", Vec2(220, 480), 3))
        game->runAction(pulse(0.5f, 1.05f));
    if (engine::Sprite* over = addPicture("ingame/over.png", Vec2(240, 400), 2))
        over->runAction(pulse(0.5f, 1.05f));
}

// ---------------------------------------------------------------- time attack

void GameoverLayer::drawTimeAttackResult() {
    addPicture("ingame/result.png", Vec2(240, 470), 2);
    drawBestTimeAttackTime();
    drawClearTimeAttackTime();
    if (PlayerInfo::Instance()->isNewRecord()) drawNewRecord();
}

// The three offsets are measured from caption.x. Seconds and hundredths always have two digits and
// start at a fixed place, whereas the minutes are aligned at their last digit and grow to the
// left.
void GameoverLayer::addTime(float seconds, const std::string& pattern, Vec2 caption, float minutesEnd,
                            float secondsStart, float hundredthsStart) {
    const ShownTime shown = ShownTime::of(seconds);
    const std::string minutes = format("%d", shown.minutes);
    const float step = 23;
    // For caption.x = 220 and minutesEnd = 40, a single digit stands at 260 and two digits stand
    // at 237 and 260, so the gap to the seconds stays the same.
    addDigits(pattern, minutes, Vec2(caption.x + minutesEnd - step * float(minutes.size() - 1), caption.y),
              step, 2);
    addDigits(pattern, format("%02d", shown.seconds), Vec2(caption.x + secondsStart, caption.y), step, 2);
    // The hundredths are drawn at 0.8 of the size, with a step of 18 to match, and 3 lower than
    // the rest.
    addDigits(pattern, format("%02d", shown.hundredths), Vec2(caption.x + hundredthsStart, caption.y - 3), 18,
              2, 0.8f);
}

void GameoverLayer::drawBestTimeAttackTime() {
    const Vec2 caption(240, 390);
    addPicture("ingame/besttime.png", caption, 2);
    addTime(PlayerInfo::Instance()->getBestTimeAttackTime(), "ingame/bnum%c.png", caption, 30, 80, 150);
}

void GameoverLayer::drawClearTimeAttackTime() {
    const Vec2 caption(220, 340);
    addPicture("ingame/cleartime.png", caption, 2);
    // The caption sits 20 further left than that of the best time but the offsets are 10 larger,
    // so the minutes end at 260 here and at 270 in the row above.
    addTime(GameManager::Instance()->getTimeAttackClearTime(), "ingame/num%c.png", caption, 40, 90, 160);
}

void GameoverLayer::drawNewRecord() {
    const bool dark = GameManager::Instance()->getGameMode() == GameMode::DARK;
    // Inside the result panel, clear of the captions and their numbers: in
    // dark mode left of the point captions, in time attack below the clear time.
    engine::Sprite* record = addPicture("ingame/newrecord.png", dark ? Vec2(86, 257) : Vec2(130, 285), 3);
    if (!record) return;
    // One blink takes 0.5 s: 0.2 s in, 0.1 s held and 0.2 s out.
    record->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeIn::create(0.2f), engine::DelayTime::create(0.1f), engine::FadeOut::create(0.2f)})));
}

// ---------------------------------------------------------------- dark mode

void GameoverLayer::drawDarkModeClear() {
    GameManager* gm = GameManager::Instance();
    PlayerInfo* player = PlayerInfo::Instance();
    if (player->isPerfect())
        addPicture("ingame/perfect.png", Vec2(240, 515), 4);
    else
        addPicture("ingame/stageclear.png", Vec2(240, 515), 2);

    // The 12-wide middle of the 48-pixel picture is what stretches; the 18-pixel borders keep
    // their size, so the corners are not distorted when the panel grows.
    RefPtr<engine::Scale9Sprite> panel = engine::Scale9Sprite::create(
        "mainmenu/popup.png", engine::Rect(0, 0, 48, 48), engine::Rect(18, 18, 12, 12));
    if (panel) {
        panel->setPreferredSize(engine::Size(kDarkPanelWidth, 253));
        // Centred here, the panel spans x from 44 to 436 and y from 173.5 to 426.5; the pictures
        // placed below rely on these bounds.
        panel->setPosition(240, 300);
        addChild(panel.get(), 2);
    }

    // A child picture at the bottom centre of `icon` (its own space).
    auto addPoints = [](engine::Sprite* icon, const char* image) {
        RefPtr<engine::Sprite> points = engine::Sprite::create(image);
        if (!points) return;
        points->setPosition(icon->getContentSize().width / 2, 0);
        icon->addChild(points.get());
    };
    if (engine::Sprite* flash = addPicture("ingame/item_lightning.png", Vec2(135, 365), 3)) {
        // A flash item still held shows its points picture; otherwise the icon is tinted and gets
        // none.
        if (gm->hasFlashItem())
            addPoints(flash, "ingame/point100.png");
        else
            flash->setColor(overlay_widgets::kPressedTint);
    }
    // Places run from right to left, at x = 348, 278 and 208, and the first getTorchItemCount() of
    // them are tinted. With a count of 1 the torch at 348 is tinted and the other two show their
    // points.
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* torch = addPicture("ingame/item_light-bulb.png", Vec2(float(348 - 70 * i), 365), 3);
        if (!torch) continue;
        if (i < gm->getTorchItemCount())
            torch->setColor(overlay_widgets::kPressedTint);
        else
            addPoints(torch, "ingame/point30.png");
    }

    addPicture("ingame/point.png", Vec2(190, 288), 3);
    // Works out to 240 + 196 - 8 = 428, the limit at which addDigits() starts to narrow a number.
    const float numbersEnd = 240 + kDarkPanelWidth / 2 - 8;  // inside the panel's right edge
    // Here the clear grade is the score itself and is printed in full, unlike in drawStageClear(),
    // which clamps it to 0..2.
    addDigits("ingame/num%c.png", format("%d", gm->getClearGrade()), Vec2(265, 285), 25, 3, 1.0f, numbersEnd);
    addPicture("ingame/bestpoint.png", Vec2(190, 225), 3);
    addDigits("ingame/bnum%c.png", format("%d", player->getDarkModeBestPoint(gm->getCUrrentLevelDarkMode())),
              Vec2(288, 225), 25, 3, 1.0f, numbersEnd);
    if (player->isNewRecord()) drawNewRecord();
}

void GameoverLayer::drawDarkModeGameOver() {
    drawGameOver();
    engine::Sprite* move = addPicture("ingame/move.png", Vec2(240, 280), 2);
    if (engine::Sprite* warning = addPicture("ingame/warning.png", Vec2(125, 280), 2))
        warning->runAction(pulse(0.1f, 1.2f));
    const int limit = GameManager::Instance()->getMoveCountLimit();
    char text[32];
    // Both numbers are the limit, so a limit of 30 reads 30/30; the moves really made are not
    // looked up. Two ints and the slash need at most 23 characters, which fits the buffer.
    std::snprintf(text, sizeof text, "%d/%d", limit, limit);
    RefPtr<engine::Label> label = engine::Label::create(text, "Arial", 24);
    if (!label) return;
    // If the move picture is missing, the label falls back to the place that picture would have
    // had.
    const Vec2 at = move ? move->getPosition() : Vec2(240, 280);
    label->setPosition(at.x + 30, at.y);
    addChild(label.get(), 2);
    label->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeOut::create(0.2f), engine::FadeIn::create(0.2f), engine::DelayTime::create(0.2f)})));
}

// ---------------------------------------------------------------- race

void GameoverLayer::drawWin() {
    addPicture("ingame/win.png", Vec2(240, 400), 2);
    // The first sparkle starts at once and the others follow at 0.2, 0.3 and 0.6 s, so their equal
    // loops stay out of step. The numbers go by place from left to right, not by time.
    drawTwinkle1(0);
    scheduleOnce([this](float dt) { drawTwinkle3(dt); }, "GameoverLayer::drawTwinkle3", 0.2f);
    scheduleOnce([this](float dt) { drawTwinkle2(dt); }, "GameoverLayer::drawTwinkle2", 0.3f);
    scheduleOnce([this](float dt) { drawTwinkle4(dt); }, "GameoverLayer::drawTwinkle4", 0.6f);
}

void GameoverLayer::drawTwinkle(Vec2 position) {
    engine::Sprite* twinkle = addPicture("ingame/win_twinkle.png", position, 3);
    if (!twinkle) return;
    twinkle->setOpacity(255);
    // The loop below ends at this scale too, so the first round looks like the later ones.
    twinkle->setScale(0.5f);
    // A fade-out starts from the opacity it finds, so each round first lights
    // the sparkle up again; without that it would fade only once.
    auto relight = engine::CallFuncN::create([](engine::Node* node) { node->setOpacity(255); });
    // Growing and fading both take 0.8 s, so the sparkle vanishes at its largest. The shrink back
    // to 0.5 falls into the 1 s pause, while it is invisible.
    twinkle->runAction(engine::RepeatForever::create(engine::Spawn::create(
        {engine::Sequence::create({relight, engine::FadeOut::create(0.8f), engine::DelayTime::create(1.0f)}),
         engine::Sequence::create(
             {engine::ScaleTo::create(0.8f, 1.3f), engine::ScaleTo::create(0.1f, 0.5f)})})));
}

void GameoverLayer::drawTwinkle1(float) {
    drawTwinkle(Vec2(130, 435));
}
void GameoverLayer::drawTwinkle2(float) {
    drawTwinkle(Vec2(220, 425));
}
void GameoverLayer::drawTwinkle3(float) {
    drawTwinkle(Vec2(260, 410));
}
void GameoverLayer::drawTwinkle4(float) {
    drawTwinkle(Vec2(350, 380));
}

void GameoverLayer::drawLose() {
    engine::Sprite* lose = addPicture("ingame/lose.png", Vec2(240, 400), 2);
    if (!lose) return;
    // ScaleTo goes to absolute sizes, so the picture returns to exactly 1.0 after each 0.6 s beat.
    lose->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.3f, 1.1f), engine::ScaleTo::create(0.3f, 1.0f)})));
}
