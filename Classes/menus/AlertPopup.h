#pragma once

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"
#include "menus/AlertPopupType.h"

// A message with one ok button over the screen that opened it. The opener
// creates it, adds it and sets its type, which chooses the text (or, for the
// locked dark mode, a picture). Ok and the back key close it.
class AlertPopup : public engine::Layer {
public:
    static engine::RefPtr<AlertPopup> create();

    void setPopupType(AlertPopupType::Type type);
    int getPopupType() const { return type_; }

    void callback_menuBtn(engine::MenuItem* sender);
    void onKeyBack() override;

    engine::Label* getMessageLabel() const { return messageLabel_; }

protected:
    AlertPopup() = default;
    bool init();

private:
    int type_ = 0;
    engine::Label* messageLabel_ = nullptr;
};
