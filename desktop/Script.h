#pragma once

#include <string>
#include <vector>

namespace desktop {

// One line of a runner script. Coordinates are design points (480 x 800,
// origin bottom left); times are seconds.
//   wait S | frames N | tap X Y | down X Y | move X Y | up X Y
//   drag X1 Y1 X2 Y2 S | back | shot FILE | dump FILE
//   background | foreground | quit | host CODE [ARGS...]
//   walk [RUNS]            steer the own marker along the route, one drag per
//                          run, until the play ends (or after RUNS runs)
//   until play|result [S]  wait (at most S seconds, default 60) until a play
//                          takes touches / until its result overlay shows
//   popup KIND TYPE   (development: a popup of the kind and type over the
//                      running screen, for popups no screen opens yet)
// Blank lines and lines starting with '#' are skipped. A number must fit its
// field: a float, a count (frames, walk) an int, a time at most 2147483647 frames.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Down,
        Move,
        Up,
        Drag,
        Back,
        Shot,
        Dump,
        Background,
        Foreground,
        Quit,
        Host,
        Walk,
        Until,
        Popup
    };
    Kind kind = Kind::Quit;
    std::vector<float> numbers;     // the numeric arguments in order
    std::string file;               // shot / dump; the kind of a popup
    int code = 0;                   // host; the type of a popup
    std::string condition;          // until: "play" or "result"
    std::vector<std::string> args;  // host arguments after the code
    int line = 0;                   // 1-based line number in the script
};

// Parses a whole script; false with an error naming the line on bad input.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace desktop
