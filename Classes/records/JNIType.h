#pragma once

// Codes of the messages between the game and the Android host. One code space
// serves both directions; the comment says which way each code travels.
struct JNIType {
    enum Type {
        GPLUS_LOGIN = 0,              // out
        GPLUS_LOGOUT = 1,             // out, in
        GPLUS_LOGIN_SUCCESS = 2,      // in
        GPLUS_LOGIN_FAIL = 3,         // in
        GPLUS_ACHIEVEMENTS = 4,       // out
        GPLUS_LEADERBOARDS = 5,       // out
        MULTI_QUICK_START = 6,        // out
        MULTI_INVITE = 7,             // out
        MULTI_INVITATIONS = 8,        // out
        MULTI_START_GAME = 9,         // in (code, or integer with the level)
        MULTI_LEAVE_ROOM = 10,        // out
        MULTI_SEND_POSITION = 11,     // out (position)
        MULTI_RECEIVE_POSITION = 12,  // in (position)
        MULTI_ENEMY_LEFT = 13,        // in
        MULTI_FINISH_GAME = 14,       // in
        MULTI_SEND_FINISH = 15,       // out
        APP_PAUSE = 16,               // in
        APP_RESUME = 17,              // in
        MULTI_START_AT_FINISH = 19,   // in
        MULTI_START_AT_START = 20,    // in
        MULTI_REMATCH = 22,           // out
        MULTI_GIVE_UP = 23,           // out
        MULTI_WIN = 24,               // in
        MULTI_ENEMY_WIN_COUNT = 27,   // in (integer)
        MULTI_ENEMY_LOSE_COUNT = 28,  // in (integer)
        MULTI_ENEMY_NAME = 29,        // in (string)

        // Achievements: out when reached, in when the host confirmed them.
        ACHI_1STAGE = 30,
        ACHI_3STAGE = 31,
        ACHI_5STAGE = 32,
        ACHI_10STAGE = 33,
        ACHI_30STAGE = 34,
        ACHI_50STAGE = 35,
        ACHI_100STAGE = 36,
        ACHI_300STAGE = 37,
        ACHI_500STAGE = 38,
        ACHI_1000STAGE = 39,
        ACHI_10STAR = 40,
        ACHI_100STAR = 41,
        ACHI_300STAR = 42,
        ACHI_500STAR = 43,
        ACHI_1000STAR = 44,
        ACHI_2000STAR = 45,
        ACHI_3000STAR = 46,
        ACHI_1WIN = 47,
        ACHI_3WIN = 48,
        ACHI_10WIN = 49,
        ACHI_100WIN = 50,
        ACHI_1000WIN = 51,  // out as an integer: the running win count

        FACEBOOK_LOGIN = 53,           // out
        FACEBOOK_LOGOUT = 54,          // out
        FACEBOOK_POSTING = 55,         // out
        CLOUD_SAVE_RECORD = 56,        // out (two integers: wins, losses)
        CLOUD_LOAD_RECORD = 58,        // in (two integers: wins, losses)
        FACEBOOK_LOGGED_IN = 59,       // in
        FACEBOOK_LOGGED_OUT = 60,      // in
        MORE_GAMES = 61,               // out
        OPEN_MARKET = 62,              // out (string: package name)
        PLAY_STAGE_MODE = 64,          // out
        PLAY_MULTI_MODE = 66,          // out
        BANNER_SHOW = 67,              // out
        BANNER_HIDE = 68,              // out
        FULL_AD_SHOW = 69,             // out
        MIDDLE_AD_SHOW = 70,           // out
        MIDDLE_AD_HIDE = 71,           // out
        MY_COUNTRY = 72,               // out; in (string)
        MULTI_ENEMY_COUNTRY = 73,      // in (string)
        SHARE = 74,                    // out
        MULTI_INVITED = 75,            // in (string: the inviter's name)
        MULTI_ACCEPT_INVITATION = 76,  // out
        MULTI_DISCONNECT = 77,         // in
        MULTI_PING = 78,               // out, in
        VERSION_NAME = 79,             // out; in (string)
        PLAY_START = 96,               // out
        LEADERBOARD_TIME_ATTACK = 97,  // out (integer: milliseconds)
        GPLUS_TOUCH_ENABLE = 98,       // in
        PLAY_TIME_ATTACK_MODE = 99,    // out
        PLAY_DARK_MODE = 101,          // out

        ACHI_DARK_2STAGE = 102,
        ACHI_DARK_100STAGE = 103,
        ACHI_DARK_300STAGE = 104,
        ACHI_DARK_PERFECT1 = 105,
        ACHI_DARK_PERFECT100 = 106,
        ACHI_DARK_PERFECT300 = 107,

        LEADERBOARD_DARK_MODE = 108,  // out (integer: total dark-mode points)
        FACEBOOK_PAGE = 109,          // out
        MULTI_NORMAL_MAP = 110,       // out
        MULTI_DARK_MAP = 111,         // out, in
    };
};
