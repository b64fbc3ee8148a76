#pragma once

#include <string>
#include <vector>

namespace desktop {

// Command line of the desktop runner.
struct RunnerOptions {
    bool headless = false;
    bool fixedDt = false;           // every frame advances exactly 1/60 s
    std::string logLevel = "info";  // --log-level: error, warning, info or debug
    long long clockSeconds = -1;    // --clock: where the game's clock starts (s since 1970); -1: system
    bool stats = false;             // print frame time and draw calls
    bool showcase = false;          // open the development scene of every node kind
    bool help = false;
    int width = 480;  // window (or pbuffer) size in pixels
    int height = 800;
    std::string dataDir;      // writable directory; empty = the default
    std::string assetsDir;    // empty = the assets folder beside the build
    std::string packageFile;  // zip package (APK) whose "assets/" is the content
    std::string language;     // "kr", "jp", "en"; empty = from the locale
    std::string country;      // country code the host reports; empty = from the locale
    std::string scriptFile;
    std::string bridgeLog;    // file that receives every bridge message
    std::string recordFile;   // file that receives the run's input as a script
    std::string audioOut;     // WAV file that receives the mixed sound
    std::string audioLog;     // file that receives every audio player call
    std::string commandLine;  // the arguments as given, joined by spaces
    std::string playMode;     // "stage", "dark" or "timeattack"; empty = normal start
    int playLevel = 1;        // level of --play stage, dark stage of --play dark
    std::string stageList;    // "stage" or "dark": open a stage list; empty = none
    std::string updateHost;   // overrides of the online endpoints
    int updatePort = 0;
    std::string downloadHost;
    int downloadPort = 0;
    std::string raceHost;  // race service (tools/raceserver)
    int racePort = 0;
    std::string player = "PLAYER";  // the name it announces
    std::string race;               // "quick", "invite" or "invitations": asked for after the launch
    std::string inviteFriend;       // --race invite NAME or --friend NAME
    bool autoplay = false;          // the route robot plays every play by drags
    bool nullRenderer = false;      // --renderer null: frames are built but not drawn
    bool losslessPictures = false;  // --renderer gl-lossless: no GPU-compressed variants
    bool soak = false;              // --soak STAGES DARK: play them in a row and report
    int soakFirstStage = 0, soakLastStage = 0, soakFirstDark = 0, soakLastDark = 0;
};

// Parses argv; on a bad argument returns false and sets error.
bool parseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);
const char* runnerUsage();

}  // namespace desktop
