#pragma once

#include <string>

#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

// The cross-promotion pages: four of the maker's other apps in a column
// between a top and a bottom bar. Touching an icon opens the app's store page,
// the more button the maker's store listing, the start button (and the back
// key) goes on to the main menu. The apps are the download client's four
// records when it holds them, else four of the built-in five in a random
// order. Like the help page it opens the update popup when a newer version is
// published, and does nothing while an update is pending.
class MoreLayer : public engine::Layer {
public:
    static constexpr int kUpdatePopupTag = 100;
    static constexpr int kIcons = 4;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<MoreLayer> create();

    void cb_more_select(engine::MenuItem* sender);
    void cb_start_select(engine::MenuItem* sender);
    void game1_touched();
    void game2_touched();
    void game3_touched();
    void game4_touched();

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onKeyBack() override;

    bool isUsingDownloadedList() const { return downloaded_; }
    // The store package icon n (1..4) opens.
    std::string packageOf(int icon) const;
    engine::Sprite* getIcon(int index) const { return icons_[index]; }

protected:
    MoreLayer();
    bool init();

private:
    bool updatePending() const;
    void openStore(int icon);
    int iconAt(engine::Vec2 point) const;  // index, or -1

    engine::Size screen_;
    bool downloaded_ = false;
    int order_[5] = {0, 1, 2, 3, 4};
    char packages_[kIcons][48] = {};
    int region_ = 2;
    engine::Sprite* icons_[kIcons] = {};
    int touched_ = -1;
};
