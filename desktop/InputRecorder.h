#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ScriptPlayer.h"
#include "engine/core/Geometry.h"

namespace desktop {

// Writes the input of a run as a runner script (--record FILE): touches in
// design points, the back key, going to the background and back, and host
// messages a script injected, each after a `frames N` line that counts the
// frames since the one before. Played headless with --fixed-dt (and the same
// --play, --data-dir contents and options) the script gives the same run. Each
// line is flushed as it is written, so a run that crashes still leaves its
// input up to the crash.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts the file with `comment` (one '#' line per line of it); false when
    // it cannot be written.
    bool open(const std::string& path, const std::string& comment);
    bool isOpen() const { return file_ != nullptr; }

    // One frame has been drawn; input that follows lands after it.
    void frameDrawn() { ++frames_; }

    void touch(ScriptPlayer::TouchPhase phase, engine::Vec2 designPoint);
    void back();
    void background();
    void foreground();
    void host(int code, const std::vector<std::string>& args);

    // Writes the frames since the last input and closes the file.
    void close();

private:
    void event(const std::string& line);
    void write(const std::string& line);

    std::FILE* file_ = nullptr;
    long frames_ = 0;  // frames drawn so far
    long last_ = 1;    // frame after which the last line takes effect (a script starts after frame 1)
};

}  // namespace desktop
