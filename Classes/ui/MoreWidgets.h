#pragma once

#include <string>

#include "engine/core/MenuItemSprite.h"
#include "engine/core/Sprite.h"

// Pieces shared by the help page and the cross-promotion pages.
namespace more_widgets {

// A button of two pictures (normal, pressed); null when one is missing.
engine::RefPtr<engine::MenuItemSprite> makeImageButton(const std::string& normal, const std::string& pressed,
                                                       engine::MenuItem::Handler handler);

// The start button's pulse, for ever: scale by (1.03, 1) in 0.4 s and back,
// then by (1, 1.05) in 0.4 s and back.
void pulseForever(engine::Node* node);

// The pointing hand, animated for ever through "more/button000.png", 001, 002,
// 001 (each the rectangle 0, 0, 66, 96), 0.1 s a frame. Null when missing.
engine::RefPtr<engine::Sprite> makePointingHand();

}  // namespace more_widgets
