#pragma once

#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"

// A newer version exists. Reads the update type of the play state when it is
// built (1: required, 2: offered; anything else shows "Load fail" and no
// buttons), so the opener sets the type first. Yes opens the store page of the
// new version and leaves the popup up; no and the back key end the
// application for a required update and close the popup for an offered one.
class UpdatePopup : public engine::Layer {
public:
    static engine::RefPtr<UpdatePopup> create();

    void callback_menuBtn(engine::MenuItem* sender);
    void onKeyBack() override;

    int getShownType() const { return type_; }

protected:
    UpdatePopup() = default;
    bool init();

private:
    void declined();

    int type_ = 0;
};
