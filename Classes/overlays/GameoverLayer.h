#pragma once

#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"
#include "engine/core/Sprite.h"

// The overlay over a finished play. The play scene adds it at z-order 100
// with tag 1 after the finish has written the results into the play state
// and the player record. It shows the result of the mode (stage clear with
// stars, stage over, time-attack result, dark-mode clear or over, race won or
// lost), counts a race for the record, reports achievements, and offers the
// main menu, retry and next.
class GameoverLayer : public engine::Layer {
public:
    // Button tags.
    static constexpr int kMenuTag = 0, kRetryTag = 1, kNextTag = 2;

    static engine::RefPtr<GameoverLayer> create();
    // Every picture an overlay of any mode can show, for reading them ahead
    // of time (the play does so as it starts).
    static std::vector<std::string> pictures();

    void drawClearMenu();
    void drawStageClear();
    void drawGameOver();
    void drawTimeAttackResult();
    void drawBestTimeAttackTime();
    void drawClearTimeAttackTime();
    void drawDarkModeClear();
    void drawDarkModeGameOver();
    void drawNewRecord();
    void drawWin();
    void drawLose();
    void drawClearTime_Stage();

    void drawStar(float dt);
    void drawStarLight(engine::Node* node, engine::Vec2 position);
    void drawTwinkle1(float dt);
    void drawTwinkle2(float dt);
    void drawTwinkle3(float dt);
    void drawTwinkle4(float dt);

    void callback_MenuBtn(engine::MenuItem* sender);
    void gotoMain(float dt);
    void onKeyBack() override;

    int getStarsShown() const { return starsShown; }
    int getStarsToShow() const { return starsToShow; }

protected:
    GameoverLayer() = default;
    bool init();

private:
    // A picture at a point of the screen; null (and nothing added) when missing.
    engine::Sprite* addPicture(const std::string& image, engine::Vec2 position, int zOrder);
    // One digit picture per character of `digits`, the first at `start`, `step` apart;
    // with `right` above 0 a row that would end past it is drawn narrower to end there.
    void addDigits(const std::string& pattern, const std::string& digits, engine::Vec2 start, float step,
                   int zOrder, float scale = 1.0f, float right = 0);
    static constexpr float kDarkPanelWidth = 392;
    // A time in seconds as minutes, seconds and hundredths next to a caption at `caption`.
    void addTime(float seconds, const std::string& pattern, engine::Vec2 caption, float minutesEnd,
                 float secondsStart, float hundredthsStart);
    void drawTwinkle(engine::Vec2 position);
    void leaveForMainMenu();

    engine::MenuItem* retryButton_ = nullptr;
    // Set once the way to the main menu is taken: the ad has been asked for and
    // the menu is 0.4 s away, so no button or back key acts again.
    bool leaving_ = false;
    int starsShown = 0;
    int starsToShow = 0;
};
