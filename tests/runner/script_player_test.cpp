/*
 * Checks on which frame each script command takes effect by turning a playback into a list of text
 * lines. The helper parses the script, gives the player hooks that only note what they are asked
 * to do, and calls afterFrame once per frame. The tests compare the whole list, so a missing,
 * extra, reordered or mistimed event fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script.h"
#include "ScriptPlayer.h"

using desktop::ScriptPlayer;

namespace {

// Runs `script` for `frames` frames and records "frame: event" lines.
std::vector<std::string> play(const std::string& script, int frames, bool fixedStep = true,
                              float dt = 1.0f / 60) {
    std::vector<desktop::ScriptCommand> commands;
    std::string error;
    // Not an ASSERT, because those return void and this function returns a value.
    EXPECT_TRUE(desktop::parseScript(script, commands, error)) << error;
    std::vector<std::string> events;
    // Captured by reference and used as the loop counter below, so each hook stamps its event with
    // the current frame, counted from 1.
    int frame = 0;
    auto rec = [&](const std::string& what) { events.push_back(std::to_string(frame) + ": " + what); };
    ScriptPlayer::Hooks h;
    h.touch = [&](ScriptPlayer::TouchPhase p, engine::Vec2 at) {
        // Indexed by the numeric value of the phase, so the order must match TouchPhase.
        static const char* names[] = {"down", "move", "up"};
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %g %g", names[int(p)], at.x, at.y);
        rec(buf);
    };
    h.back = [&] { rec("back"); };
    // The name "bad" makes the hook report failure, which lets a script exercise the failure
    // count.
    h.shot = [&](const std::string& f) {
        rec("shot " + f);
        return f != "bad";
    };
    h.dump = [&](const std::string& f) {
        rec("dump " + f);
        return true;
    };
    h.background = [&] { rec("background"); };
    h.foreground = [&] { rec("foreground"); };
    h.quit = [&] { rec("quit"); };
    h.host = [&](int code, const std::vector<std::string>& args) {
        rec("host " + std::to_string(code) + " " + std::to_string(args.size()));
    };
    h.walk = [&](int runs) {
        rec("walk " + std::to_string(runs));
        return true;
    };
    ScriptPlayer player(commands, h, fixedStep);
    for (frame = 1; frame <= frames; ++frame) player.afterFrame(dt);
    // These closing lines carry no frame number; a script still waiting adds neither, so its list
    // can be empty.
    if (player.finished()) events.push_back("finished");
    if (player.failures()) events.push_back("failures " + std::to_string(player.failures()));
    return events;
}

using Events = std::vector<std::string>;

// At 1/60 s per frame, 0.05 s is 3 frames: a wait begun on frame 1 lets the tap run on frame 4,
// and a drag moves on frames 2 to 4, lifting with its last move. The longest wait, 35791394 s, is
// 2147483640 frames, just below the largest 32-bit int.
TEST(ScriptPlayerTest, CommandsRunAtTheFramesTheirWaitsGive) {
    struct Case {
        const char* script;
        int frames;
        Events want;
    };
    const std::vector<Case> cases = {
        {"shot a\nframes 2\nshot b\n", 5, {"1: shot a", "3: shot b", "finished"}},
        {"wait 0.05\ntap 10 20\n", 5, {"4: down 10 20", "4: up 10 20", "finished"}},
        {"wait 0\nback\n", 1, {"1: back", "finished"}},
        {"drag 0 0 30 60 0.05\ndump d\n",
         6,
         {"1: down 0 0", "2: move 10 20", "3: move 20 40", "4: move 30 60", "4: up 30 60", "4: dump d",
          "finished"}},
        {"drag 5 5 9 9 0\n", 3, {"1: down 5 5", "2: move 9 9", "2: up 9 9", "finished"}},
        {"frames 1\nquit\nshot never\n", 4, {"2: quit", "finished"}},
        {"background\nforeground\nhost 16\nhost 9 1 2\n",
         1,
         {"1: background", "1: foreground", "1: host 16 0", "1: host 9 2", "finished"}},
        {"frames 10\nshot late\n", 5, {}},  // still waiting
        {"shot bad\nshot ok\n", 1, {"1: shot bad", "1: shot ok", "finished", "failures 1"}},
        // Counts and times at the top of what the parser takes.
        {"walk\nwalk 3\nwalk 2.9\n", 1, {"1: walk 0", "1: walk 3", "1: walk 2", "finished"}},
        {"walk 2147483647\n", 1, {"1: walk 2147483647", "finished"}},
        {"frames 2147483647\nshot late\n", 5, {}},
        {"wait 35791394\nshot late\n", 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(play(c.script, c.frames), c.want);
    }
}

// Counted in fixed 1/60 s steps this wait would take 15 frames, and nothing would be recorded
// within the 5 played.
TEST(ScriptPlayerTest, WithoutFixedStepWaitsCountFrameTime) {
    // 0.1 s frames: a wait of 0.25 s is over after the third frame.
    EXPECT_EQ(play("wait 0.25\nshot x\n", 5, false, 0.1f), (Events{"4: shot x", "finished"}));
}

}  // namespace
