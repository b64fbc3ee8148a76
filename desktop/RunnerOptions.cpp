/*
 * Turns the command-line arguments into a RunnerOptions and holds the usage text that describes
 * them. The parser starts from default options and walks the list once, left to right, with each
 * option taking its own values from the arguments after it. Numbers pass through one range-checked
 * converter, and the data folder is made absolute on the way. Rules that involve two options are
 * tested after the walk, so the order on the command line does not matter to them. The first
 * problem ends parsing with false and a message in the error string.
 */
#include "RunnerOptions.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Soak.h"
#include "engine/platform/Log.h"

namespace desktop {
namespace {

// Reads the whole of `s` as a decimal number within lo..hi, both ends included. `out` is written
// only on success, so a caller's earlier value survives a refusal.
bool toInt(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // `end` must have reached the terminator, which refuses trailing text: "12a" stops at the 'a'
    // and fails. The range is tested while the value is still a long, before the cast to int could
    // change it.
    if (errno != 0 || !end || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// The text is a string literal: it lives for the whole run and the caller must not free it. It is
// kept apart from the parser's chain of tests, so a new option or a changed limit has to be
// entered in both places.
const char* runnerUsage() {
    return "usage: tunnelry [options]\n"
           "  --headless            render off screen (no display needed)\n"
           "  --fixed-dt            every frame advances exactly 1/60 s\n"
           "  --log-level LEVEL     show log lines up to LEVEL: error (with file:line),\n"
           "                        warning, info (default) or debug\n"
           "  --clock SECONDS       the game's clock starts at SECONDS since 1970 and moves on\n"
           "                        with the frames (random draws and dates then repeat too)\n"
           "  --size WxH            window size in pixels (default 480x800)\n"
           "  --data-dir DIR        writable directory (save files, key-value store)\n"
           "  --assets DIR          content folder\n"
           "  --package FILE        content from the \"assets/\" folder of a zip package\n"
           "                        (an APK; scripts/make-package.sh builds one)\n"
           "  --language kr|jp|en   game language (default: from the locale)\n"
           "  --country CODE        country the host reports (default: from the locale)\n"
           "  --script FILE         run a script of input and capture lines\n"
           "  --stats               print frame time and draw calls\n"
           "  --showcase            open the development scene of every node kind\n"
           "  --bridge-log FILE     write every bridge message to FILE\n"
           "  --record FILE         write the run's input as a script that replays it\n"
           "                        (--headless --fixed-dt --script FILE)\n"
           "  --play stage LEVEL    open a stage directly\n"
           "  --play timeattack     open a time-attack play directly\n"
           "  --play dark STAGE     open a dark stage (1-600) directly\n"
           "  --stages [dark]       open the stage list (or the dark-mode stage list)\n"
           "  --update-server HOST:PORT   update and notice service\n"
           "  --download-server HOST:PORT cross-promotion download server\n"
           "  --race-server HOST:PORT     race service (tools/raceserver)\n"
           "  --player NAME         the name the race service announces (default PLAYER)\n"
           "  --race quick          ask for a quick race once the game has started\n"
           "  --race invite NAME    invite NAME to a race\n"
           "  --friend NAME         whom the invite buttons invite (the phone asks the player)\n"
           "  --race invitations    show the invitations (an invitation opens the popup)\n"
           "  --autoplay            the marker walks the route of every play by itself\n"
           "                        (drags through the touch path, as the race robot)\n"
           "  --soak STAGES DARK    play stages then dark stages in a row by --autoplay,\n"
           "                        check each result and record, report memory and\n"
           "                        frame times (ranges A-B or N, 0 for none; the whole\n"
           "                        game is --soak 1-1000 1-600)\n"
           "  --renderer gl|null    draw with OpenGL ES (default) or build frames only\n"
           "  --renderer gl-lossless  OpenGL ES with every picture lossless (no ETC1)\n"
           "  --audio-out FILE      write the mixed sound to FILE (WAV, 16-bit stereo)\n"
           "  --audio-log FILE      write every call of the audio player to FILE, with\n"
           "                        the frame and the output sample it came at\n"
           "  --help                this text\n";
}

namespace {

// `path` from the current directory ("" and a path the system cannot resolve stay as they are).
std::string absolutePath(const std::string& path) {
    if (path.empty()) return path;
    // With the error code, a failed lookup is reported in `ec` instead of as a filesystem_error
    // exception.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // Normalising works on the text alone and does not follow symbolic links. From /home/u,
    // "../data" first becomes "/home/u/../data" and then "/home/data".
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

// `args` holds the arguments without the program name, since the first element is already read as
// an option. On false, `out` may be partly filled and should not be used; on true, `error` is left
// untouched.
bool parseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& out, std::string& error) {
    out = RunnerOptions{};
    // Joins the arguments with single blanks, without quoting, so an argument that contains a
    // blank can't be told apart from two.
    for (const std::string& a : args) out.commandLine += (out.commandLine.empty() ? "" : " ") + a;
    // Checks only that another argument exists after position i, not what it looks like. It must
    // come before any read of args[i + 1] or args[++i].
    auto needValue = [&](size_t i) {
        if (i + 1 >= args.size()) {
            error = "missing value after " + args[i];
            return false;
        }
        return true;
    };
    // Splits at the last colon: "localhost:8080" gives host "localhost" and port 8080. An empty
    // host, as in ":8080", and port 0 are refused.
    auto hostPort = [&](const std::string& v, std::string& host, int& port) {
        size_t colon = v.rfind(':');
        if (colon == std::string::npos || colon == 0 || !toInt(v.substr(colon + 1), 1, 65535, port)) {
            error = "expected HOST:PORT, got " + v;
            return false;
        }
        host = v.substr(0, colon);
        return true;
    };
    // At the top of each pass i stands on an option name. A branch that takes values must leave i
    // on the last one it used, or that value would be read as an option next. When an option is
    // repeated, the later value replaces the earlier one.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--fixed-dt") {
            out.fixedDt = true;
        } else if (a == "--log-level") {
            engine::LogLevel level;
            // `level` serves only to check the word; the options keep the text itself. The general
            // message below replaces the one needValue may have set.
            if (!needValue(i) || !engine::parseLogLevel(args[i + 1], level)) {
                error = "--log-level needs error, warning, info or debug";
                return false;
            }
            out.logLevel = args[++i];
        } else if (a == "--clock") {
            int seconds = 0;
            // The upper limit is the largest 32-bit int, as toInt delivers an int.
            if (!needValue(i) || !toInt(args[i + 1], 0, 2147483647, seconds)) {
                error = "--clock needs the seconds since 1970";
                return false;
            }
            out.clockSeconds = seconds;
            ++i;
        } else if (a == "--stats") {
            out.stats = true;
        } else if (a == "--showcase") {
            out.showcase = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument further along still makes the call
            // fail.
            out.help = true;
        } else if (a == "--size") {
            if (!needValue(i)) return false;
            const std::string& v = args[++i];
            // For "480x800" the 'x' is at index 3, giving "480" and "800". A missing side, as in
            // "480x", is an empty string, which toInt refuses.
            size_t x = v.find('x');
            if (x == std::string::npos || !toInt(v.substr(0, x), 16, 16384, out.width) ||
                !toInt(v.substr(x + 1), 16, 16384, out.height)) {
                error = "expected WxH, got " + v;
                return false;
            }
        } else if (a == "--data-dir" || a == "--assets" || a == "--country" || a == "--script" ||
                   a == "--bridge-log" || a == "--record" || a == "--package" || a == "--audio-out" ||
                   a == "--audio-log") {
            if (!needValue(i)) return false;
            // `a` is a reference to the option's own element, so it still names the option after i
            // has moved on to the value, and the tests below rely on that.
            const std::string& v = args[++i];
            // The writable directory is named absolutely: a relative writable
            // path would make its files look like content names.
            if (a == "--data-dir") out.dataDir = absolutePath(v);
            if (a == "--assets") out.assetsDir = v;
            if (a == "--package") out.packageFile = v;
            if (a == "--country") out.country = v;
            if (a == "--script") out.scriptFile = v;
            if (a == "--bridge-log") out.bridgeLog = v;
            if (a == "--record") out.recordFile = v;
            if (a == "--audio-out") out.audioOut = v;
            if (a == "--audio-log") out.audioLog = v;
        } else if (a == "--language") {
            if (!needValue(i)) return false;
            out.language = args[++i];
            if (out.language != "kr" && out.language != "jp" && out.language != "en") {
                error = "language must be kr, jp or en";
                return false;
            }
        } else if (a == "--play") {
            if (!needValue(i)) return false;
            out.playMode = args[++i];
            if (out.playMode == "stage") {
                // The level is read at i + 1 and i moves only once it is accepted. Dark stages
                // below share playLevel, so its meaning depends on playMode.
                if (!needValue(i) || !toInt(args[i + 1], 1, 1000, out.playLevel)) {
                    error = "--play stage needs a level from 1 to 1000";
                    return false;
                }
                ++i;
            } else if (out.playMode == "dark") {
                if (!needValue(i) || !toInt(args[i + 1], 1, 600, out.playLevel)) {
                    error = "--play dark needs a dark stage from 1 to 600";
                    return false;
                }
                ++i;
            } else if (out.playMode != "timeattack") {
                error = "--play takes stage LEVEL, dark STAGE or timeattack";
                return false;
            }
        } else if (a == "--stages") {
            out.stageList = "stage";
            // The word after --stages is optional: only "dark" is consumed, and anything else is
            // left for the next pass to read as an option.
            if (i + 1 < args.size() && args[i + 1] == "dark") {
                out.stageList = "dark";
                ++i;
            }
        } else if (a == "--update-server") {
            // The || guarantees that needValue has passed before ++i is evaluated and the element
            // is read.
            if (!needValue(i) || !hostPort(args[++i], out.updateHost, out.updatePort)) return false;
        } else if (a == "--download-server") {
            if (!needValue(i) || !hostPort(args[++i], out.downloadHost, out.downloadPort)) return false;
        } else if (a == "--race-server") {
            if (!needValue(i) || !hostPort(args[++i], out.raceHost, out.racePort)) return false;
        } else if (a == "--player") {
            if (!needValue(i)) return false;
            out.player = args[++i];
            // size() counts bytes, so letters that take several bytes in UTF-8 use up the 40
            // sooner.
            if (out.player.empty() || out.player.size() > 40 ||
                out.player.find_first_of(" \t\r\n") != std::string::npos) {
                error = "--player takes one word of 1 to 40 characters";
                return false;
            }
        } else if (a == "--friend") {
            if (!needValue(i)) return false;
            out.inviteFriend = args[++i];
        } else if (a == "--race") {
            if (!needValue(i)) return false;
            out.race = args[++i];
            if (out.race == "invite") {
                if (!needValue(i)) return false;
                // Shares its field with --friend, so whichever of the two comes later on the
                // command line decides the name.
                out.inviteFriend = args[++i];
            } else if (out.race != "quick" && out.race != "invitations") {
                error = "--race takes quick, invite NAME or invitations";
                return false;
            }
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--renderer") {
            if (!needValue(i)) return false;
            const std::string& v = args[++i];
            if (v != "gl" && v != "gl-lossless" && v != "null") {
                error = "--renderer takes gl, gl-lossless or null";
                return false;
            }
            // Both flags are set from the same value, so a later --renderer fully undoes an
            // earlier one: "null" followed by "gl" leaves both false.
            out.nullRenderer = v == "null";
            out.losslessPictures = v == "gl-lossless";
        } else if (a == "--soak") {
            // Two values are needed, so the bounds test looks at i + 2 before either is read. The
            // sum is tested last, when both ranges are parsed: it is 0 only when neither has a
            // first stage, so "0 0" is refused while "1-1000 0" passes.
            if (i + 2 >= args.size() ||
                !parseSoakRange(args[i + 1], 1000, out.soakFirstStage, out.soakLastStage) ||
                !parseSoakRange(args[i + 2], 600, out.soakFirstDark, out.soakLastDark) ||
                out.soakFirstStage + out.soakFirstDark == 0) {
                error = "--soak takes STAGES DARK: ranges A-B or N within 1-1000 and 1-600, 0 for none";
                return false;
            }
            i += 2;
            out.soak = true;
            // A soak implies autoplay, so --autoplay need not be given as well.
            out.autoplay = true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // These checks wait until the loop is done, because --race may stand before --race-server.
    if (!out.race.empty() && out.raceHost.empty()) {
        error = "--race needs --race-server";
        return false;
    }
    if (!out.packageFile.empty() && !out.assetsDir.empty()) {
        error = "--package and --assets both name the content; give one";
        return false;
    }
    // Tests playMode rather than playLevel, as a time-attack play sets no level.
    if (out.soak && !out.playMode.empty()) {
        error = "--soak opens its own plays; leave out --play";
        return false;
    }
    return true;
}

}  // namespace desktop
