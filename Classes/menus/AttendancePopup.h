#pragma once

#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"

// The daily attendance reward: a full screen of its own over the main menu
// showing the gift (a hint item) with a turning shine; its button and the back
// key close it. The record has been given the gift before it opens.
class AttendancePopup : public engine::Layer {
public:
    static engine::RefPtr<AttendancePopup> create();

    void callback_menuBtn(engine::MenuItem* sender);
    void onKeyBack() override;

protected:
    AttendancePopup() = default;
    bool init();
};
