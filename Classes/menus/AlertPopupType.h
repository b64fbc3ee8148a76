#pragma once

// What an AlertPopup tells.
struct AlertPopupType {
    enum Type {
        ENEMY_LEFT = 1,
        FAIL_CREATE_ROOM = 2,
        NETWORK_ERROR = 3,
        DARK_MODE_LOCKED = 4,  // picture only: dark mode opens after 30 stages
    };
};
