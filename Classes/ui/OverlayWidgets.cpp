/*
 * Builds the overlays' image button and full-screen veil. The button is handed on to popup_frame,
 * so overlays and popups share one construction, while the veil is assembled here from two
 * sprites, one item and a menu.
 */
#include "ui/OverlayWidgets.h"

#include "engine/core/Sprite.h"
#include "ui/PopupFrame.h"

namespace overlay_widgets {

engine::RefPtr<engine::MenuItemSprite> makeButton(const std::string& image,
                                                  engine::MenuItem::Handler handler) {
    return popup_frame::makeButton(image, std::move(handler));
}

engine::RefPtr<engine::Menu> makeVeil(engine::Color3B color, uint8_t opacity) {
    engine::RefPtr<engine::Sprite> normal = engine::Sprite::create("white.png");
    engine::RefPtr<engine::Sprite> selected = engine::Sprite::create("white.png");
    if (!normal || !selected) return nullptr;
    engine::RefPtr<engine::MenuItemSprite> item =
        engine::MenuItemSprite::create(normal.get(), selected.get(), nullptr, nullptr);
    if (!item) return nullptr;
    // This is a factor, not a size: it gives 480 x 800 points only while the picture measures one
    // point each way.
    item->setScale(480, 800);
    item->setColor(color);
    item->setOpacity(opacity);
    return engine::Menu::create({item.get()});
}

}  // namespace overlay_widgets
