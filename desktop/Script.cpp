/*
 * Turns the text of a runner script into a list of commands, one for each line that is not blank
 * or a comment. parseScript() splits a line into words; host, walk, until and popup have checks of
 * their own, and the remaining commands go through the table in shapes(), which gives the kind and
 * the argument count. Numbers are read as doubles first, so that a value too large for its field
 * is refused before it is narrowed. The first bad line ends the parse with an error that names it.
 */
#include "Script.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace desktop {
namespace {

struct Shape {
    ScriptCommand::Kind kind;
    int numbers;  // numeric arguments expected (-1: takes a file name instead)
};

const std::map<std::string, Shape>& shapes() {
    using K = ScriptCommand::Kind;
    // Built on the first call and shared by later ones. A command added here is parsed by the
    // generic path at the end of parseScript().
    static const std::map<std::string, Shape> table = {
        {"wait", {K::Wait, 1}},
        {"frames", {K::Frames, 1}},
        {"tap", {K::Tap, 2}},
        {"down", {K::Down, 2}},
        {"move", {K::Move, 2}},
        {"up", {K::Up, 2}},
        {"drag", {K::Drag, 5}},
        {"back", {K::Back, 0}},
        {"shot", {K::Shot, -1}},
        {"dump", {K::Dump, -1}},
        {"background", {K::Background, 0}},
        {"foreground", {K::Foreground, 0}},
        {"quit", {K::Quit, 0}},
    };
    return table;
}

// How a number is read: false when the word is not a number at all.
bool toDouble(const std::string& s, double& out) {
    // end stops at the first character strtod cannot use, so "12x" fails the test for '\0'. An
    // empty word also ends at '\0' and needs its own test.
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Beyond a double strtod gives infinity; a number too small for one reads as 0.
    if (!end || *end != '\0' || s.empty() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool toFloat(const std::string& s, float& out) {
    double v = 0;
    // The range is checked before the cast, since converting a double beyond the float range is
    // undefined.
    if (!toDouble(s, v) || std::fabs(v) > FLT_MAX) return false;
    out = static_cast<float>(v);
    return true;
}

// The largest value each field holds: counts (frames, walk runs) go into an
// int, and a time becomes a frame count of 60 a second in a fixed-step run.
constexpr double kLargestCount = INT_MAX;
// About 35791394 s, which at 60 frames a second still fits an int as a frame count.
constexpr double kLargestSeconds = INT_MAX / 60.0;

bool isCount(ScriptCommand::Kind k) {
    return k == ScriptCommand::Kind::Frames || k == ScriptCommand::Kind::Walk;
}

}  // namespace

// out is emptied first; on failure it keeps the commands read before the bad line. error is
// written only on failure.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Words split at white space with no quoting, so a file name or a host argument cannot
        // hold a space.
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty() || w[0][0] == '#') continue;

        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        ScriptCommand cmd;
        cmd.line = lineNo;
        if (w[0] == "host") {
            cmd.kind = ScriptCommand::Kind::Host;
            float code = 0;
            if (w.size() < 2 || !toFloat(w[1], code) || code != std::floor(code) || code < 0 || code > 100000)
                return fail("host needs a message code");
            cmd.code = static_cast<int>(code);
            // The words after the code are passed on unchecked, and there may be none.
            cmd.args.assign(w.begin() + 2, w.end());
            out.push_back(cmd);
            continue;
        }
        if (w[0] == "walk" || w[0] == "until") {
            const bool walk = w[0] == "walk";
            cmd.kind = walk ? ScriptCommand::Kind::Walk : ScriptCommand::Kind::Until;
            // Index of the optional number: 1 in "walk 3", 2 in "until play 5". A line of exactly
            // first + 1 words has that number; without it numbers stays empty, which the player
            // tells apart from a given 0.
            size_t first = 1;
            if (!walk) {
                if (w.size() < 2 || (w[1] != "play" && w[1] != "result" && w[1] != "choice"))
                    return fail("until needs play, result or choice");
                cmd.condition = w[1];
                first = 2;
            }
            if (w.size() > first + 1) return fail(w[0] + " takes at most one number");
            if (w.size() == first + 1) {
                double v = 0;
                if (!toDouble(w[first], v) || v < 0)
                    return fail("'" + w[first] + "' is not a number of at least 0");
                if (v > (walk ? kLargestCount : kLargestSeconds))
                    return fail("'" + w[first] + "' is too large for " + w[0]);
                cmd.numbers.push_back(static_cast<float>(v));
            }
            out.push_back(cmd);
            continue;
        }
        if (w[0] == "popup") {
            cmd.kind = ScriptCommand::Kind::Popup;
            float type = 0;
            if (w.size() != 3 || !toFloat(w[2], type) || type != std::floor(type) || type < -1000 ||
                type > 1000)
                return fail("popup needs a kind and a type number");
            cmd.file = w[1];
            cmd.code = static_cast<int>(type);
            out.push_back(cmd);
            continue;
        }
        auto it = shapes().find(w[0]);
        if (it == shapes().end()) return fail("unknown command '" + w[0] + "'");
        cmd.kind = it->second.kind;
        if (it->second.numbers < 0) {
            if (w.size() != 2) return fail(w[0] + " needs one file name");
            cmd.file = w[1];
        } else {
            if (static_cast<int>(w.size()) - 1 != it->second.numbers)
                return fail(w[0] + " takes " + std::to_string(it->second.numbers) + " numbers");
            for (size_t i = 1; i < w.size(); ++i) {
                float v = 0;
                // A word that fails as a float but passes as a double, such as 1e39, is a number
                // out of range, while abc fails both. The second read only picks the message.
                if (!toFloat(w[i], v)) {
                    double exact = 0;
                    if (toDouble(w[i], exact)) return fail("'" + w[i] + "' is too large for " + w[0]);
                    return fail("'" + w[i] + "' is not a number");
                }
                cmd.numbers.push_back(v);
            }
            if ((cmd.kind == ScriptCommand::Kind::Wait || cmd.kind == ScriptCommand::Kind::Frames) &&
                cmd.numbers[0] < 0)
                return fail(w[0] + " cannot be negative");
            if (cmd.kind == ScriptCommand::Kind::Drag && cmd.numbers[4] < 0)
                return fail("drag time cannot be negative");
            // A time or a count is checked against its field as written, before
            // it rounds to a float (2147483647 is a float of 2^31).
            const bool timed = cmd.kind == ScriptCommand::Kind::Wait || cmd.kind == ScriptCommand::Kind::Drag;
            if (timed || isCount(cmd.kind)) {
                // w[0] is the command word, so the drag time held in numbers[4] is word 5.
                const size_t at = cmd.kind == ScriptCommand::Kind::Drag ? 5 : 1;
                double exact = 0;
                // The word has already passed toFloat() above, so this read cannot fail.
                toDouble(w[at], exact);
                if (exact > (timed ? kLargestSeconds : kLargestCount))
                    return fail("'" + w[at] + "' is too large for " + w[0]);
            }
        }
        out.push_back(cmd);
    }
    return true;
}

}  // namespace desktop
