#pragma once

#include <string>

#include "RunnerOptions.h"

namespace desktop {

// The desktop runner: starts the game the way the Android host does and
// drives its frames.
//
// It opens a window (SDL2, OpenGL ES 2) or, with --headless, an off-screen
// pbuffer of --size; makes the shared GL view for it; opens the audio device
// (the silent player when there is none); installs the desktop host; then
// performs the renderer initialisation with the surface size, which creates
// the application object and runs its launch handler. Each frame advances by
// 1/60 s with --fixed-dt, else by the real time elapsed, and is paced to the
// animation interval (vsync in a window), except headless fixed-step runs,
// which go as fast as they can.
//
// Input: the mouse is one finger, Escape or Backspace the back key; losing and
// regaining the window focus sends the game to the background and back.
// A script (--script) plays input and captures frames (see ScriptPlayer);
// a headless run ends with its script, a window stays open. Without a script
// a headless run goes on until SIGINT or SIGTERM, which end it cleanly; with
// --autoplay it ends 2 s after the result overlay shows, with --soak when the
// last play is done (see Soak).
//
// Returns the process exit code: 0 on a clean end (also when the game ends
// itself, as the quit question's yes does), 1 when the game could not start,
// 3 when the script could not write a shot or dump, 4 when a window was asked
// for and there is no display, 5 when a soak found a fault (a failed play,
// memory that grew, or plays left undone).
int runDesktop(const RunnerOptions& options);

// The game language ("kr", "jp" or "en") of a locale such as "ko_KR.UTF-8":
// Korean gives "kr", Japanese "jp", every other language "en". From the
// environment: LC_ALL, LC_MESSAGES, then LANG.
std::string languageFromLocale(const char* locale);
std::string languageFromEnvironment();

// The content folder: --assets if given, else the repository's assets/ found
// upwards from the executable's folder, else the one of the source tree the
// runner was built from.
std::string findAssetsDir(const std::string& requested, const std::string& executablePath);

}  // namespace desktop
