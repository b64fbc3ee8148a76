/*
 * Turns live input into runner script lines that are timed by frames, not by the clock. Each kind
 * of input builds its line and passes it to event(), which first writes the gap since the previous
 * line; frames_ is what has been drawn, last_ the frame the script has reached. While no file is
 * open the input calls write nothing, so callers need not check.
 */
#include "InputRecorder.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace desktop {

namespace {

// Enough digits for a float to read back as the same float.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

}  // namespace

InputRecorder::~InputRecorder() {
    close();
}

bool InputRecorder::open(const std::string& path, const std::string& comment) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        ENGINE_LOG_ERROR("runner: cannot write the recording %s", path.c_str());
        return false;
    }
    size_t start = 0;
    while (start <= comment.size()) {
        // On the last line find() gives npos, which min() turns into the end of the text. An empty
        // comment still writes one "# " line.
        const size_t end = std::min(comment.find('\n', start), comment.size());
        write("# " + comment.substr(start, end - start));
        start = end + 1;
    }
    frames_ = 0;
    last_ = 1;
    return true;
}

void InputRecorder::write(const std::string& line) {
    if (!file_) return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void InputRecorder::event(const std::string& line) {
    if (!file_) return;
    // Input before the first frame takes effect after it, where a script starts.
    const long at = std::max(frames_, 1L);
    // Inputs between the same two frames share one gap line: with last_ at 1, an input at frame 10
    // writes "frames 9", and a second one before the next frame writes none.
    if (at > last_) write("frames " + std::to_string(at - last_));
    last_ = std::max(last_, at);
    write(line);
}

void InputRecorder::touch(ScriptPlayer::TouchPhase phase, engine::Vec2 p) {
    const char* word = phase == ScriptPlayer::TouchPhase::Down   ? "down"
                       : phase == ScriptPlayer::TouchPhase::Move ? "move"
                                                                 : "up";
    event(std::string(word) + " " + number(p.x) + " " + number(p.y));
}

void InputRecorder::back() {
    event("back");
}

void InputRecorder::background() {
    event("background");
}

void InputRecorder::foreground() {
    event("foreground");
}

void InputRecorder::host(int code, const std::vector<std::string>& args) {
    std::string line = "host " + std::to_string(code);
    for (const std::string& a : args) line += " " + a;
    event(line);
}

void InputRecorder::close() {
    if (!file_) return;
    // Without this the script would stop at the last input and leave out the frames drawn after
    // it.
    if (frames_ > last_) write("frames " + std::to_string(frames_ - last_));
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace desktop
