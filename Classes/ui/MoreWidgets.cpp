/*
 * Builds small animated or clickable pieces for menu screens from image files. The two makers
 * return null when a picture cannot be loaded, so callers must check before adding the result; the
 * animations repeat until the node's actions are stopped.
 */
#include "ui/MoreWidgets.h"

#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/SpriteFrame.h"

using engine::RefPtr;

namespace more_widgets {

RefPtr<engine::MenuItemSprite> makeImageButton(const std::string& normal, const std::string& pressed,
                                               engine::MenuItem::Handler handler) {
    RefPtr<engine::Sprite> a = engine::Sprite::create(normal);
    RefPtr<engine::Sprite> b = engine::Sprite::create(pressed);
    if (!a || !b) return nullptr;
    return engine::MenuItemSprite::create(a.get(), b.get(), std::move(handler));
}

// Each stretch is followed by its reverse, so the node returns to its starting scale after every
// cycle of 4 x 0.4 = 1.6 seconds and does not drift.
void pulseForever(engine::Node* node) {
    RefPtr<engine::ScaleBy> wide = engine::ScaleBy::create(0.4f, 1.03f, 1.0f);
    RefPtr<engine::ScaleBy> tall = engine::ScaleBy::create(0.4f, 1.0f, 1.05f);
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create({wide, wide->reverseFinite(), tall, tall->reverseFinite()})));
}

RefPtr<engine::Sprite> makePointingHand() {
    // The middle picture appears twice, giving 0, 1, 2, 1: a there-and-back movement of 0.4
    // seconds without a jump.
    std::vector<RefPtr<engine::SpriteFrame>> frames;
    for (const char* name :
         {"more/button000.png", "more/button001.png", "more/button002.png", "more/button001.png"}) {
        RefPtr<engine::SpriteFrame> frame = engine::SpriteFrame::create(name, engine::Rect(0, 0, 66, 96));
        if (!frame) return nullptr;
        frames.push_back(frame);
    }
    RefPtr<engine::Sprite> hand = engine::Sprite::createWithSpriteFrame(frames[0].get());
    if (!hand) return nullptr;
    RefPtr<engine::Animation> animation = engine::Animation::create(frames, 0.1f);
    hand->runAction(engine::RepeatForever::create(engine::Animate::create(animation.get())));
    return hand;
}

}  // namespace more_widgets
