/*
 * Assembles popups from reference-counted engine nodes. The picture makers return null when a
 * picture cannot be loaded, and addFramedPopup checks its pieces before stacking dimmer, frame and
 * message on a layer. The frame item is placed relative to the screen centre through inMenu, while
 * the label goes straight onto the layer at the point the caller gives.
 */
#include "ui/PopupFrame.h"

#include "engine/core/Scale9Sprite.h"
#include "engine/core/Sprite.h"
#include "records/GameManager.h"

using engine::RefPtr;

namespace popup_frame {

engine::Vec2 inMenu(float x, float y) {
    // Takes half of the 480 x 800 screen off each axis: (240, 400) becomes (0, 0) and (100, 700)
    // becomes (-140, 300).
    return engine::Vec2(x - 240, y - 400);
}

RefPtr<engine::Menu> makeDimmer(engine::MenuItem::Handler handler, int tag) {
    RefPtr<engine::Sprite> normal = engine::Sprite::create("white.png");
    RefPtr<engine::Sprite> selected = engine::Sprite::create("white.png");
    if (!normal || !selected) return nullptr;
    RefPtr<engine::MenuItemSprite> item =
        engine::MenuItemSprite::create(normal.get(), selected.get(), nullptr, std::move(handler));
    if (!item) return nullptr;
    item->setScale(480, 800);
    item->setColor(engine::Color3B::black());
    // 200 of 255 is about 78 percent black, so the screen below still shows faintly.
    item->setOpacity(200);
    item->setTag(tag);
    return engine::Menu::create({item.get()});
}

RefPtr<engine::MenuItemSprite> makeFrameItem(engine::Size size, engine::Vec2 screenCentre) {
    // The borders are 18 wide on each side (18 + 12 + 18 = 48), so at 400 x 300 the middle
    // stretches to 364 x 264 and the corners keep their shape.
    RefPtr<engine::Scale9Sprite> frame = engine::Scale9Sprite::create(
        "mainmenu/popup.png", engine::Rect(0, 0, 48, 48), engine::Rect(18, 18, 12, 12));
    if (!frame) return nullptr;
    frame->setPreferredSize(size);
    RefPtr<engine::MenuItemSprite> item =
        engine::MenuItemSprite::create(frame.get(), nullptr, nullptr, nullptr);
    if (item) item->setPosition(inMenu(screenCentre.x, screenCentre.y));
    return item;
}

RefPtr<engine::MenuItemSprite> makeButton(const std::string& image, engine::MenuItem::Handler handler) {
    RefPtr<engine::Sprite> normal = engine::Sprite::create(image);
    RefPtr<engine::Sprite> pressed = engine::Sprite::create(image);
    if (!normal || !pressed) return nullptr;
    // The pressed look needs a sprite of its own; tinting a shared one would darken the button at
    // rest too.
    pressed->setColor(kPressedTint);
    return engine::MenuItemSprite::create(normal.get(), pressed.get(), std::move(handler));
}

RefPtr<engine::MenuItemSprite> makeFadedButton(const std::string& image, uint8_t opacity,
                                               engine::MenuItem::Handler handler, float scale) {
    RefPtr<engine::Sprite> normal = engine::Sprite::create(image);
    RefPtr<engine::Sprite> pressed = engine::Sprite::create(image);
    if (!normal || !pressed) return nullptr;
    pressed->setOpacity(opacity);
    RefPtr<engine::MenuItemSprite> item =
        engine::MenuItemSprite::create(normal.get(), pressed.get(), std::move(handler));
    if (item && scale != 1.0f) {
        // Shrunk about its centre, inside the item's rectangle.
        const engine::Size s = pressed->getContentSize();
        // With the anchor in the middle and the position at half the size, a 100 x 60 picture at
        // scale 0.9 stays centred on (50, 30), leaving 5 points free at the left and right and 3
        // above and below.
        pressed->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        pressed->setPosition(s.width / 2, s.height / 2);
        pressed->setScale(scale);
    }
    return item;
}

std::string languageImage(const char* folder, const char* name) {
    return std::string(folder) + "/" + GameManager::Instance()->getLanguage() + "/" + name + ".png";
}

RefPtr<engine::Label> makeMessage(float size) {
    RefPtr<engine::Label> label = engine::Label::create("Load fail", "Arial", size);
    if (label) label->setColor(engine::Color3B::black());
    return label;
}

void prepareMessage(const std::string& text, float size) {
    // A message label laid out with the text loads every glyph the popup's will draw.
    if (RefPtr<engine::Label> label = makeMessage(size)) label->setString(text);
}

engine::Label* addFramedPopup(engine::Layer* layer, engine::Size frameSize, engine::Vec2 frameCentre,
                              engine::Vec2 messageAt) {
    // All three pieces are made before the first addChild, so a failure returns null with the
    // layer unchanged.
    RefPtr<engine::Menu> dimmer = makeDimmer();
    RefPtr<engine::MenuItemSprite> frame = makeFrameItem(frameSize, frameCentre);
    RefPtr<engine::Label> label = makeMessage();
    if (!dimmer || !frame || !label) return nullptr;
    layer->addChild(dimmer.get(), 0);
    layer->addChild(engine::Menu::create({frame.get()}).get(), 1);
    label->setPosition(messageAt);
    layer->addChild(label.get(), 2);
    // The local reference ends here, so the returned pointer is good only while the label stays on
    // the layer or is held elsewhere.
    return label.get();
}

}  // namespace popup_frame
