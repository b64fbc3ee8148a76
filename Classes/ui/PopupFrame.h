#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItemSprite.h"

// The one place that draws the common look of the popups: the dimmer over
// the screen below, the scale-9 frame and the buttons. Positions are screen
// points (480 x 800, origin bottom left); a menu sits at the screen centre, so
// items are placed at their screen point minus (240, 400).
namespace popup_frame {

// The tint of a pressed button's copy.
constexpr engine::Color3B kPressedTint{166, 166, 166};

// Screen point to an item position inside a menu at the screen centre.
engine::Vec2 inMenu(float x, float y);

// A full-screen item of "white.png" scaled to 480 x 800, black, opacity 200, in
// a menu of its own: it takes every touch that misses the popup's buttons, so
// nothing below reacts. With a handler a touch on it runs the handler (close
// by the dimmer). Null when the picture is missing.
engine::RefPtr<engine::Menu> makeDimmer(engine::MenuItem::Handler handler = nullptr, int tag = -1);

// The scale-9 "mainmenu/popup.png" panel (48 x 48, stretchable 12 x 12 at 18,
// 18) of `size` as a menu item without an action centred at the screen point.
engine::RefPtr<engine::MenuItemSprite> makeFrameItem(engine::Size size, engine::Vec2 screenCentre);

// A button of two copies of one picture, the pressed copy tinted (166, 166, 166).
engine::RefPtr<engine::MenuItemSprite> makeButton(const std::string& image,
                                                  engine::MenuItem::Handler handler);
// A button whose pressed copy is faded to `opacity` (and scaled by `scale`).
engine::RefPtr<engine::MenuItemSprite> makeFadedButton(const std::string& image, uint8_t opacity,
                                                       engine::MenuItem::Handler handler, float scale = 1.0f);

// "popup/<language>/<name>.png" for the play state's language.
std::string languageImage(const char* folder, const char* name);

// The message label: "Arial" 24 (or `size`), black, first text "Load fail".
engine::RefPtr<engine::Label> makeMessage(float size = 24);
// Loads the glyphs of `text` (and of the label's first text) in the message
// label's font at `size`, so that a label showing it later lays it out and
// draws it from the glyph cache.
void prepareMessage(const std::string& text, float size = 24);

// Dimmer (z 0), a frame of `frameSize` centred at `frameCentre` in a menu (z 1)
// and the message label at `messageAt` (z 2), added to `layer`. Returns the
// label, or null when a picture is missing.
engine::Label* addFramedPopup(engine::Layer* layer, engine::Size frameSize, engine::Vec2 frameCentre,
                              engine::Vec2 messageAt);

}  // namespace popup_frame
