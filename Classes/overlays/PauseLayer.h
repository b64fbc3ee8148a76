#pragma once

#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItem.h"

// The overlay over a paused play: hides the maze, switches sound, and leads
// on to the main menu or a restart (both confirmed in a ChoicePopup) or back
// to the play. The play scene adds it at z-order 100 with tag 0.
//
// Outside a race the director is paused while the overlay exists; the overlay
// resumes it when it goes, by whatever path (continue, the back key, or the
// scene being replaced), and clears the play state's pause flag.
class PauseLayer : public engine::Layer {
public:
    // Tags of the confirmation popups, children at z-order 10.
    static constexpr int kGoToMainPopupTag = 0;
    static constexpr int kRestartPopupTag = 1;
    static constexpr int kPopupZOrder = 10;

    // Button tags.
    static constexpr int kSoundOffTag = 0, kSoundOnTag = 1, kMenuTag = 2, kRetryTag = 3, kContinueTag = 4;

    static engine::RefPtr<PauseLayer> create();
    // The pictures of the overlay, for reading them ahead of time.
    static std::vector<std::string> pictures();

    void callback_menuBtn(engine::MenuItem* sender);
    void onKeyBack() override;
    void update(float dt) override;

    engine::MenuItem* getSoundOnButton() const { return soundOnButton; }
    engine::MenuItem* getSoundOffButton() const { return soundOffButton; }
    engine::Menu* getButtonMenu() const { return buttonMenu; }

protected:
    PauseLayer();
    ~PauseLayer() override;
    bool init();

private:
    void placeSoundButtons(bool soundOn);
    bool hasConfirmationPopup() const;
    void openPopup(int type, int tag);

    engine::MenuItem* soundOnButton = nullptr;
    engine::MenuItem* soundOffButton = nullptr;
    engine::Menu* buttonMenu = nullptr;
    // Whether this overlay paused the director (and so must resume it).
    bool pausedDirector_ = false;
};
