#pragma once

// What a ChoicePopup asks, and so what its buttons do.
struct ChoicePopupType {
    enum Type {
        GO_TO_MAIN = 1,        // leave the play for the main menu
        RESTART = 2,           // restart the play
        QUIT_APPLICATION = 3,  // end the application
        VERSION_STRONG = 4,    // a newer version is required
        VERSION_CHOICE = 5,    // a newer version is offered
        INVITED = 6,           // accept a race invitation
        PING_CHECK = 7,        // the race connection is slow
    };
};
