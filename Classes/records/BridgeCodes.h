#pragma once

#include <cstddef>

#include "records/JNIType.h"

// The rows of the bridge code table (records/JNIType.h) at run time.
namespace bridge {

// Carriers of a message, as bits: a code may travel in more than one.
enum Form : unsigned {
    NONE = 0,
    CODE = 1u << 0,      // the code alone (cpp2java / java2cpp)
    INT = 1u << 1,       // code and one integer
    INT2 = 1u << 2,      // code and two integers
    STRING = 1u << 3,    // code and a string
    POSITION = 1u << 4,  // code, x, y and a direction
};

// What the desktop stand-in for the host does with an outgoing code.
enum class DesktopAnswer {
    None,           // not an outgoing code
    Record,         // only the bridge log line (announcements of a play)
    Log,            // logs the row's line: what the phone's host would show
    Confirm,        // an achievement: confirmed at once
    ConfirmCount,   // the win count: confirmed when it reaches the achievement's count
    SignIn,         // signed in at once; the cloud copy of the record follows
    SignOut,        // signed out at once
    SocialSignIn,   // the social network: signed in at once
    SocialSignOut,  // the social network: signed out at once
    RaceRequest,    // asks the race service for a race (the player's record goes first)
    RaceMessage,    // passed on to the race service as it is
    LeaveRoom,      // passed on to the race service; the race room is left
    RaceMap,        // the maze kind of the next race request
    Country,        // answered with the country before the call returns
    Version,        // answered with the version name
    TimeBoard,      // kept as the time-attack leaderboard score
    DarkBoard,      // kept as the dark-mode leaderboard score
    CloudSave,      // kept as the cloud copy of the race record
};

struct CodeInfo {
    int code;
    const char* name;
    unsigned out;  // Form bits the game sends it with
    unsigned in;   // Form bits the host sends it with
    bool achievement;
    DesktopAnswer answer;
    const char* answerLine;  // what a DesktopAnswer::Log logs ("" otherwise)
};

// Every row, in code order.
const CodeInfo* codes();
size_t codeCount();

// The row of `code`, or nullptr for a code nobody uses.
const CodeInfo* find(int code);
// The name of `code` ("?" for a code nobody uses).
const char* name(int code);
bool isAchievement(int code);
// Whether the host may send `code` with the carrier `form`.
bool arrivesAs(int code, Form form);

}  // namespace bridge
