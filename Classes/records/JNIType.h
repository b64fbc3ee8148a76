/*
 * Keeps every bridge message code as a row of one macro table and builds the JNIType::Type
 * enumeration from it. The table does nothing by itself: a user passes in a macro taking seven
 * arguments, and the table calls it once per row, so each user picks the columns it needs. Numbers
 * are written out, with gaps such as 18 and 21, and do not depend on row order. Achievement rows
 * accept the bare code from the host as well, which is how a reached achievement comes back
 * confirmed under the number it was sent with.
 */
#pragma once

// The messages between the game and the Android host: one row per code, the
// one place each code's facts are written. Everything else reads this table:
// the enumeration below, the receiver's handlers (shell/BridgeReceiver.cpp),
// the desktop stand-in for the host (desktop/DesktopHost.cpp), the bridge log
// and the tests (records/BridgeCodes.h gives the rows at run time).
//
// A new code is one row here and one handler: in shell/BridgeReceiver.cpp when the host
// sends it, in DesktopHost (its answer column) when the game does.
//
// Columns: code, name, forms sent by the game (out), forms sent by the host
// (in), achievement, the desktop host's answer to an outgoing code, and the
// line that answer logs ("" when it logs none). The forms name the carriers:
// CODE (the code alone), INT, INT2, STRING and POSITION.
// clang-format off
#define TUNNELRY_BRIDGE_CODES(ROW)                                                                         \
    ROW(0,   GPLUS_LOGIN,             CODE,     NONE,       false, SignIn,        "")                       \
    ROW(1,   GPLUS_LOGOUT,            CODE,     CODE,       false, SignOut,       "")                       \
    ROW(2,   GPLUS_LOGIN_SUCCESS,     NONE,     CODE,       false, None,          "")                       \
    ROW(3,   GPLUS_LOGIN_FAIL,        NONE,     CODE,       false, None,          "")                       \
    ROW(4,   GPLUS_ACHIEVEMENTS,      CODE,     NONE,       false, Log,           "would open the achievements screen") \
    ROW(5,   GPLUS_LEADERBOARDS,      CODE,     NONE,       false, Log,           "would open the leaderboards screen") \
    ROW(6,   MULTI_QUICK_START,       CODE,     NONE,       false, RaceRequest,   "")                       \
    ROW(7,   MULTI_INVITE,            CODE,     NONE,       false, RaceRequest,   "")                       \
    ROW(8,   MULTI_INVITATIONS,       CODE,     NONE,       false, RaceRequest,   "")                       \
    ROW(9,   MULTI_START_GAME,        NONE,     CODE | INT, false, None,          "")                       \
    ROW(10,  MULTI_LEAVE_ROOM,        CODE,     NONE,       false, LeaveRoom,     "")                       \
    ROW(11,  MULTI_SEND_POSITION,     POSITION, NONE,       false, RaceMessage,   "")                       \
    ROW(12,  MULTI_RECEIVE_POSITION,  NONE,     POSITION,   false, None,          "")                       \
    ROW(13,  MULTI_ENEMY_LEFT,        NONE,     CODE,       false, None,          "")                       \
    ROW(14,  MULTI_FINISH_GAME,       NONE,     CODE,       false, None,          "")                       \
    ROW(15,  MULTI_SEND_FINISH,       CODE,     NONE,       false, RaceMessage,   "")                       \
    ROW(16,  APP_PAUSE,               NONE,     CODE,       false, None,          "")                       \
    ROW(17,  APP_RESUME,              NONE,     CODE,       false, None,          "")                       \
    ROW(19,  MULTI_START_AT_FINISH,   NONE,     CODE,       false, None,          "")                       \
    ROW(20,  MULTI_START_AT_START,    NONE,     CODE,       false, None,          "")                       \
    ROW(22,  MULTI_REMATCH,           CODE,     NONE,       false, RaceRequest,   "")                       \
    ROW(23,  MULTI_GIVE_UP,           CODE,     NONE,       false, RaceMessage,   "")                       \
    ROW(24,  MULTI_WIN,               NONE,     CODE,       false, None,          "")                       \
    ROW(27,  MULTI_ENEMY_WIN_COUNT,   NONE,     INT,        false, None,          "")                       \
    ROW(28,  MULTI_ENEMY_LOSE_COUNT,  NONE,     INT,        false, None,          "")                       \
    ROW(29,  MULTI_ENEMY_NAME,        NONE,     STRING,     false, None,          "")                       \
    ROW(30,  ACHI_1STAGE,             CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(31,  ACHI_3STAGE,             CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(32,  ACHI_5STAGE,             CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(33,  ACHI_10STAGE,            CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(34,  ACHI_30STAGE,            CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(35,  ACHI_50STAGE,            CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(36,  ACHI_100STAGE,           CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(37,  ACHI_300STAGE,           CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(38,  ACHI_500STAGE,           CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(39,  ACHI_1000STAGE,          CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(40,  ACHI_10STAR,             CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(41,  ACHI_100STAR,            CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(42,  ACHI_300STAR,            CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(43,  ACHI_500STAR,            CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(44,  ACHI_1000STAR,           CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(45,  ACHI_2000STAR,           CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(46,  ACHI_3000STAR,           CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(47,  ACHI_1WIN,               CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(48,  ACHI_3WIN,               CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(49,  ACHI_10WIN,              CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(50,  ACHI_100WIN,             CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(51,  ACHI_1000WIN,            INT,      CODE,       true,  ConfirmCount,  "") /* the running win count */ \
    ROW(53,  FACEBOOK_LOGIN,          CODE,     NONE,       false, SocialSignIn,  "")                       \
    ROW(54,  FACEBOOK_LOGOUT,         CODE,     NONE,       false, SocialSignOut, "")                       \
    ROW(55,  FACEBOOK_POSTING,        CODE,     NONE,       false, Log,           "would post to the social network") \
    ROW(56,  CLOUD_SAVE_RECORD,       INT2,     NONE,       false, CloudSave,     "") /* wins, losses */    \
    ROW(58,  CLOUD_LOAD_RECORD,       NONE,     INT2,       false, None,          "") /* wins, losses */    \
    ROW(59,  FACEBOOK_LOGGED_IN,      NONE,     CODE,       false, None,          "")                       \
    ROW(60,  FACEBOOK_LOGGED_OUT,     NONE,     CODE,       false, None,          "")                       \
    ROW(61,  MORE_GAMES,              CODE,     NONE,       false, Log,           "would open the maker's list of games in the store") \
    ROW(62,  OPEN_MARKET,             STRING,   NONE,       false, Log,           "would open the store page of %s") \
    ROW(64,  PLAY_STAGE_MODE,         CODE,     NONE,       false, Record,        "")                       \
    ROW(66,  PLAY_MULTI_MODE,         CODE,     NONE,       false, Record,        "")                       \
    ROW(67,  BANNER_SHOW,             CODE,     NONE,       false, Log,           "would show the banner ad") \
    ROW(68,  BANNER_HIDE,             CODE,     NONE,       false, Log,           "would hide the banner ad") \
    ROW(69,  FULL_AD_SHOW,            CODE,     NONE,       false, Log,           "would show a full-screen ad") \
    ROW(70,  MIDDLE_AD_SHOW,          CODE,     NONE,       false, Log,           "would show the middle ad box") \
    ROW(71,  MIDDLE_AD_HIDE,          CODE,     NONE,       false, Log,           "would hide the middle ad box") \
    ROW(72,  MY_COUNTRY,              CODE,     STRING,     false, Country,       "")                       \
    ROW(73,  MULTI_ENEMY_COUNTRY,     NONE,     STRING,     false, None,          "")                       \
    ROW(74,  SHARE,                   CODE,     NONE,       false, Log,           "would open the share sheet") \
    ROW(75,  MULTI_INVITED,           NONE,     STRING,     false, None,          "") /* the inviter's name */ \
    ROW(76,  MULTI_ACCEPT_INVITATION, CODE,     NONE,       false, RaceRequest,   "")                       \
    ROW(77,  MULTI_DISCONNECT,        NONE,     CODE,       false, None,          "")                       \
    ROW(78,  MULTI_PING,              CODE,     CODE,       false, RaceMessage,   "")                       \
    ROW(79,  VERSION_NAME,            CODE,     STRING,     false, Version,       "")                       \
    ROW(96,  PLAY_START,              CODE,     NONE,       false, Record,        "")                       \
    ROW(97,  LEADERBOARD_TIME_ATTACK, INT,      NONE,       false, TimeBoard,     "") /* milliseconds */    \
    ROW(98,  GPLUS_TOUCH_ENABLE,      NONE,     CODE,       false, None,          "")                       \
    ROW(99,  PLAY_TIME_ATTACK_MODE,   CODE,     NONE,       false, Record,        "")                       \
    ROW(101, PLAY_DARK_MODE,          CODE,     NONE,       false, Record,        "")                       \
    ROW(102, ACHI_DARK_2STAGE,        CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(103, ACHI_DARK_100STAGE,      CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(104, ACHI_DARK_300STAGE,      CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(105, ACHI_DARK_PERFECT1,      CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(106, ACHI_DARK_PERFECT100,    CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(107, ACHI_DARK_PERFECT300,    CODE,     CODE,       true,  Confirm,       "")                       \
    ROW(108, LEADERBOARD_DARK_MODE,   INT,      NONE,       false, DarkBoard,     "") /* total dark-mode points */ \
    ROW(109, FACEBOOK_PAGE,           CODE,     NONE,       false, Log,           "would open the game's social-network page") \
    ROW(110, MULTI_NORMAL_MAP,        CODE,     NONE,       false, RaceMap,       "")                       \
    ROW(111, MULTI_DARK_MAP,          CODE,     CODE,       false, RaceMap,       "")
// clang-format on

// The codes by name. One code space serves both directions.
struct JNIType {
// Keeps the first two columns and drops the other five, so words such as CODE, SignIn or
// RaceRequest need no declaration in this header; a user that does expand those columns has to
// supply their meaning. ROW(9, MULTI_START_GAME, ...) becomes "MULTI_START_GAME = 9,". The comma
// belongs to the row because the table puts nothing between rows, and C++ accepts the one left
// after the last enumerator. The macro is undefined right after use so that its name does not
// reach the files that include this header.
#define TUNNELRY_BRIDGE_ENUM_ROW(code, name, out, in, achievement, answer, line) name = code,
    // Two rows with the same name fail to compile here, but two rows with the same number do not:
    // they become two names for one value, so a new row needs a number that is still free. The
    // enumeration is unscoped, which lets a code turn into a plain int without a cast, as in the
    // achievement table of PlayerInfo.cpp; going back from int to Type takes a static_cast.
    // Remarks inside the table have to be block comments, since the backslashes join all rows into
    // one line and a line comment would swallow the rows after it.
    enum Type { TUNNELRY_BRIDGE_CODES(TUNNELRY_BRIDGE_ENUM_ROW) };
#undef TUNNELRY_BRIDGE_ENUM_ROW
};
