#pragma once

#include <string>

#include "engine/core/MenuItemSprite.h"

namespace engine {

// A MenuItemSprite made from picture files. Null when a named picture is missing.
class MenuItemImage : public MenuItemSprite {
public:
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        Handler handler = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, Handler handler = nullptr);
    const char* kind() const override { return "MenuItemImage"; }

protected:
    MenuItemImage() = default;
};

}  // namespace engine
