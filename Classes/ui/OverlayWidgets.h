#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItemSprite.h"

// Pieces shared by the overlays and the message popups.
namespace overlay_widgets {

// The tint of a pressed button's copy.
constexpr engine::Color3B kPressedTint{166, 166, 166};  // as popup_frame::kPressedTint

// A button of two copies of one picture, the pressed copy tinted; null when
// the picture is missing.
engine::RefPtr<engine::MenuItemSprite> makeButton(const std::string& image,
                                                  engine::MenuItem::Handler handler);

// A full-screen item of "white.png" scaled to 480 x 800 with no handler, in a
// menu of its own at the screen centre: it covers the screen and swallows
// every touch that reaches it. Null when the picture is missing.
engine::RefPtr<engine::Menu> makeVeil(engine::Color3B color, uint8_t opacity);

}  // namespace overlay_widgets
