// Checks that the content in assets/ holds everything the game names: every
// picture, sound and text table named by a string literal in Classes/ (so the
// check follows the code as it grows), the names the game's screens fix, and
// the sizes that the layouts rely on.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "shell/SoundManager.h"
#include "shell/StringUtil.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Turns names into files and looks for them on disk. Names come from two places, the string
// literals that stringLiterals cuts out of the game's sources and the kFixedPictures table, and
// expand replaces each printf placeholder with the values it may take before assetExists is asked.
// Problems are collected and reported together, so one run lists everything that is missing. The
// remaining tests decode the pictures, look into the sounds and load the text tables. The assets
// come from testing_support::assetsDir and the sources from the Classes folder under
// GAME_SOURCE_DIR.
const std::vector<std::string> kLanguages = {"kr", "jp", "en"};
// Countries whose flag the race panels must find (others fall back to "none").
const std::vector<std::string> kRequiredFlags = {"kr", "jp", "us", "none"};

// Needed in each language even when no literal getText call names them: keysNamedByTheCode starts
// from this list and adds what it finds.
const std::vector<std::string> kTextKeys = {
    "ALERT_ENEMY_LEFT",    "ALERT_FAIL_CREATE_ROOM", "ALERT_NETWORK_ERROR",     "GO_TO_MAIN_DESCRIPTION",
    "RESTART_DESCRIPTION", "QUIT_APPLICATION",       "VERSION_CHECK_STRONG",    "VERSION_CHECK",
    "INVITED_FRIEND",      "ALERT_PING_CHECK",       "GPLUS_LOGIN_DESCRIPTION",
};

// Picture names the screens fix, with the same placeholders the code uses.
const char* const kFixedPictures[] = {
    "white.png",
    "mask.png",
    "flag/%s.png",
    "ingame/1p.png",
    "ingame/1p_bug.png",
    "ingame/2p.png",
    "ingame/2p_bug.png",
    "ingame/background.png",
    "ingame/bestpoint.png",
    "ingame/besttime.png",
    "ingame/bnum%c.png",
    "ingame/button_menu.png",
    "ingame/button_next.png",
    "ingame/button_retry.png",
    "ingame/cleartime.png",
    "ingame/ea%02d.png",
    "ingame/ea.png",
    "ingame/game.png",
    "ingame/gate_b%03d.png",
    "ingame/gate_r%03d.png",
    "ingame/guide.png",
    "ingame/item_light-bulb.png",
    "ingame/item_lightning.png",
    "ingame/lose.png",
    "ingame/move.png",
    "ingame/newrecord.png",
    "ingame/no.png",
    "ingame/num%c.png",
    "ingame/over.png",
    "ingame/pause.png",
    "ingame/perfect.png",
    "ingame/point.png",
    "ingame/point100.png",
    "ingame/point30.png",
    "ingame/result.png",
    "ingame/stageclear.png",
    "ingame/star00%d.png",
    "ingame/starbg.png",
    "ingame/starlight00%d.png",
    "ingame/start.png",
    "ingame/timemode_best.png",
    "ingame/timemode_time.png",
    "ingame/ui_lens.png",
    "ingame/ui_time%03d.png",
    "ingame/ui_timestar%d0%d.png",
    "ingame/warning.png",
    "ingame/win.png",
    "ingame/win_twinkle.png",
    "ingame/x.png",
    "mainmenu/%s/mainmenu_achive.png",
    "mainmenu/%s/mainmenu_dark.png",
    "mainmenu/%s/mainmenu_leader.png",
    "mainmenu/%s/mainmenu_multi.png",
    "mainmenu/%s/mainmenu_stage.png",
    "mainmenu/%s/mainmenu_time.png",
    "mainmenu/%s/slide_achieve.png",
    "mainmenu/%s/slide_invitation.png",
    "mainmenu/%s/slide_invite.png",
    "mainmenu/%s/slide_leader.png",
    "mainmenu/%s/slide_multi.png",
    "mainmenu/bottom_bar.png",
    "mainmenu/button_back.png",
    "mainmenu/button_gplus.png",
    "mainmenu/button_moregames.png",
    "mainmenu/button_option.png",
    "mainmenu/darkmode_unlock000.png",
    "mainmenu/everyday.png",
    "mainmenu/facebook-btn.png",
    "mainmenu/get.png",
    "mainmenu/item.png",
    "mainmenu/jp/title_j.png",
    "mainmenu/kr/all.png",
    "mainmenu/kr/title_k.png",
    "mainmenu/lock.png",
    "mainmenu/main_bg.png",
    "mainmenu/main_comment.png",
    "mainmenu/main_control000.png",
    "mainmenu/main_share.png",
    "mainmenu/popup.png",
    "mainmenu/popup_close.png",
    "mainmenu/shine.png",
    "mainmenu/slide.png",
    "mainmenu/slide_signin.png",
    "mainmenu/slide_signout.png",
    "mainmenu/title.png",
    "mainmenu/tree.png",
    "more/Google_800x480_b.png",
    "more/board_v.png",
    "more/bottom.png",
    "more/button%03d.png",
    "more/button_more_v00.png",
    "more/button_more_v01.png",
    "more/button_start_v_e00.png",
    "more/button_start_v_e01.png",
    "more/top.png",
    "popup/%s/no.png",
    "popup/%s/ok.png",
    "popup/%s/yes.png",
    "popup/continue.png",
    "popup/face_in.png",
    "popup/face_out.png",
    "popup/howtoplay.png",
    "popup/menu.png",
    "popup/posting_off.png",
    "popup/posting_on.png",
    "popup/retry.png",
    "popup/sound_off.png",
    "popup/sound_on.png",
    "stage/darkmode.png",
    "stage/darkmode_stage.png",
    "stage/line_h.png",
    "stage/line_h_dark.png",
    "stage/line_v.png",
    "stage/line_v_dark.png",
    "stage/perfect_s.png",
    "stage/stage.png",
    "stage/stage_lock.png",
    "stage/stage_star1.png",
    "stage/stage_star2.png",
    "stage/stage_tree.png",
    "stage/subtitle.png",
    "stage/total.png",
    "stage/total_dark.png",
    "stage/tutorial.png",
    "%s.txt",
};

std::string sourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    // Unset and empty both mean the current directory, so d is never empty when its last character
    // is read below.
    std::string d = dir && *dir ? dir : ".";
    if (d.back() != '/') d.push_back('/');
    return d;
}

bool assetExists(const std::string& name) {
    std::error_code ec;
    // The name is appended as it is, so assetsDir has to end in a slash. With the error code a
    // path that can't be looked up counts as missing instead of throwing, and a folder of that
    // name does not count as a file.
    return fs::is_regular_file(testing_support::assetsDir() + name, ec);
}

std::string readText(const std::string& path) {
    // A file that can't be opened reads as an empty string, in which no literal, key or sound
    // header is found.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The values a placeholder stands for, chosen by the text before it.
struct Range {
    const char* before;  // regular expression over the name up to the placeholder
    // Used when words is null, for both %d and %c.
    std::vector<int> numbers;
    const std::vector<std::string>* words;
};

// The last value is included: upTo(2) gives 0, 1 and 2.
std::vector<int> upTo(int last) {
    std::vector<int> v;
    for (int i = 0; i <= last; ++i) v.push_back(i);
    return v;
}

const std::vector<Range>& ranges() {
    // An expression must match the whole text before the placeholder, so the entry for ingame/star
    // does not catch ingame/starlight. The optional 00 lets one entry serve both spellings,
    // gate_b%03d and gate_b00%d. A name with two numbers needs two entries, the second including
    // the digits already filled in: for ui_timestar%d0%d that is ui_timestar and then
    // ui_timestar[0-2]0. A new numbered picture needs an entry here, or expand reports it.
    static const std::vector<Range> table = {
        {R"(.*ingame/b?num)", upTo(9), nullptr},          {R"(.*ingame/ea)", upTo(3), nullptr},
        {R"(.*ingame/star(00)?)", upTo(1), nullptr},      {R"(.*ingame/starlight(00)?)", upTo(5), nullptr},
        {R"(.*ingame/gate_[rb](00)?)", upTo(7), nullptr}, {R"(.*ingame/ui_time(00)?)", upTo(2), nullptr},
        {R"(.*ingame/ui_timestar)", upTo(2), nullptr},    {R"(.*ingame/ui_timestar[0-2]0)", upTo(1), nullptr},
        {R"(.*more/button(00)?)", upTo(2), nullptr},      {R"(.*flag/)", {}, &kRequiredFlags},
    };
    return table;
}

// Expands every printf placeholder of `name` into the names it stands for.
// Appends a message to `problems` when a placeholder has no known range.
void expand(const std::string& name, std::vector<std::string>& out, std::vector<std::string>& problems) {
    // Group 1 is the width, empty for a plain %d and 03 for %03d; group 2 is the conversion
    // letter. Other forms, such as a two-digit width without a leading zero, are not recognised as
    // placeholders.
    static const std::regex conversion(R"(%(0?[0-9])?([sdc]))");
    std::smatch m;
    if (!std::regex_search(name, m, conversion)) {
        out.push_back(name);
        return;
    }
    // Only the first placeholder is replaced at each level; the call to itself then handles the
    // rest, with the chosen value already part of the text before it. A name without placeholders
    // ends the recursion.
    const std::string before = m.prefix().str();
    const std::string after = m.suffix().str();
    const std::string placeholder = m.str();
    for (const Range& r : ranges()) {
        if (!std::regex_match(before, std::regex(r.before))) continue;
        // Word lists are tried before the language fallback further down, so flag/%s.png becomes
        // kr, jp, us and none and not the three languages.
        if (r.words != nullptr) {
            for (const std::string& w : *r.words) expand(before + w + after, out, problems);
        } else {
            for (int v : r.numbers) {
                char buf[16];
                // %c stands for one digit character, so its range has to stay within 0 to 9. For
                // %d the original width is rebuilt: 7 under %03d gives 007.
                if (m[2] == "c")
                    std::snprintf(buf, sizeof buf, "%c", static_cast<char>('0' + v));
                else
                    std::snprintf(buf, sizeof buf, ("%" + m[1].str() + "d").c_str(), v);
                expand(before + buf + after, out, problems);
            }
        }
        // The first matching entry settles it; later ones are not tried.
        return;
    }
    if (m[2] == "s") {  // language folders and tables
        for (const std::string& lang : kLanguages) expand(before + lang + after, out, problems);
        return;
    }
    // Nothing is added to out in this case, so without the message the name would go unchecked and
    // unnoticed.
    problems.push_back("no known range for the placeholder " + placeholder + " in \"" + name + "\"");
}

// String literals of a C++ source, comments and character literals skipped.
std::vector<std::string> stringLiterals(const std::string& src) {
    std::vector<std::string> found;
    // A single pass in which i stands outside any literal or comment at the top of each round.
    // Each branch has to leave i behind what it has consumed, or the closing quote would be taken
    // for an opening one.
    size_t i = 0;
    const size_t n = src.size();
    while (i < n) {
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (src[i] == '\'') {
            // Character literals are skipped because '"' would otherwise open a string and shift
            // every literal after it. A backslash takes the next character with it, so an escaped
            // quote does not end the literal.
            for (++i; i < n && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
            ++i;
        } else if (src.compare(i, 2, "R\"") == 0) {
            const size_t open = src.find('(', i);
            // A raw string ends at a bracket, its own delimiter and a quote: for one opened with
            // R"re( the end is )re". If there is no opening bracket, both searches come back with
            // npos and the scan stops.
            const std::string delim = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t close = src.find(delim, open);
            if (open == std::string::npos || close == std::string::npos) break;
            found.push_back(src.substr(open + 1, close - open - 1));
            i = close + delim.size();
        } else if (src[i] == '"') {
            std::string lit;
            for (++i; i < n && src[i] != '"'; ++i) {
                // The backslash is dropped and the next character kept as it is: an escaped quote
                // stays in the text without ending it, and \n comes out as a plain n.
                if (src[i] == '\\' && i + 1 < n) ++i;
                lit.push_back(src[i]);
            }
            ++i;
            found.push_back(lit);
        } else {
            ++i;
        }
    }
    return found;
}

std::vector<std::string> gameSources() {
    std::vector<std::string> files;
    std::error_code ec;
    const fs::path root = fs::path(sourceDir()) / "Classes";
    // Errors go into ec and end the loop, so a missing Classes folder gives an empty list and no
    // exception. The test that scans for asset names asserts that the list is not empty.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_regular_file() && (p.extension() == ".cpp" || p.extension() == ".h"))
            files.push_back(p.string());
    }
    return files;
}

bool isContentName(const std::string& lit) {
    // The whole literal must look like a name. It needs a character before the extension, so a
    // bare ".png" used for joining is left out, as are texts with spaces; % is allowed so that
    // patterns such as %s.txt get through.
    static const std::regex content(R"([A-Za-z0-9_%][A-Za-z0-9_%./-]*\.(png|ogg|txt))");
    return std::regex_match(lit, content);
}

TEST(Assets, EveryPictureSoundAndTableTheCodeNamesExists) {
    const std::vector<std::string> files = gameSources();
    ASSERT_FALSE(files.empty()) << "no game sources under " << sourceDir() << "Classes";
    std::vector<std::string> problems;
    size_t checked = 0;
    for (const std::string& file : files) {
        for (const std::string& lit : stringLiterals(readText(file))) {
            if (!isContentName(lit)) continue;
            std::vector<std::string> names;
            expand(lit, names, problems);
            for (const std::string& name : names) {
                // Counts what was looked up, so that a scan which finds no names at all fails at
                // the end instead of passing with no problems.
                ++checked;
                if (!assetExists(name)) problems.push_back("missing " + name + " (named in " + file + ")");
            }
        }
    }
    for (const std::string& p : problems) ADD_FAILURE() << p;
    EXPECT_GT(checked, 0u);
}

TEST(Assets, EveryNameTheScreensFixExists) {
    std::vector<std::string> problems;
    for (const char* pattern : kFixedPictures) {
        std::vector<std::string> names;
        expand(pattern, names, problems);
        for (const std::string& name : names)
            if (!assetExists(name)) problems.push_back("missing " + name);
    }
    // Track numbers run from 0 up to and including DARK_STAGE_BGM. A track numbered above it is
    // not checked until this bound moves, and the same goes for DARK_FRESH_ITEM in the effects
    // loop.
    for (int music = 0; music <= BGM_LIST::DARK_STAGE_BGM; ++music)
        if (!assetExists(SoundManager::bgmPath(music)))
            problems.push_back("missing " + SoundManager::bgmPath(music));
    for (int effect = 0; effect <= SOUND_LIST::DARK_FRESH_ITEM; ++effect)
        if (!assetExists(SoundManager::soundPath(effect)))
            problems.push_back("missing " + SoundManager::soundPath(effect));
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(Assets, PlaceholderExpansion) {
    std::vector<std::string> names, problems;
    expand("mainmenu/%s/slide_multi.png", names, problems);
    expand("ingame/ui_timestar%d0%d.png", names, problems);
    expand("ingame/unknown%d.png", names, problems);
    // Three names from the languages, then 3 times 2 from the two numbers of ui_timestar, in the
    // order of the ranges. The unknown%d pattern adds no name and is the single problem.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "mainmenu/kr/slide_multi.png", "mainmenu/jp/slide_multi.png", "mainmenu/en/slide_multi.png",
                  "ingame/ui_timestar000.png", "ingame/ui_timestar001.png", "ingame/ui_timestar100.png",
                  "ingame/ui_timestar101.png", "ingame/ui_timestar200.png", "ingame/ui_timestar201.png"}));
    EXPECT_EQ(problems.size(), 1u);
    // y.png and z.png sit in the two kinds of comment, and the quote in the character literal must
    // not open a string. The escaped quote stays inside the last literal.
    EXPECT_EQ(stringLiterals("a(\"x.png\"); // \"y.png\"\n/* \"z.png\" */ c('\"'); \"w\\\"q.png\""),
              (std::vector<std::string>{"x.png", "w\"q.png"}));
}

// Keys the code asks for, by literal getText("KEY") calls.
std::set<std::string> keysNamedByTheCode() {
    std::set<std::string> keys(kTextKeys.begin(), kTextKeys.end());
    // The raw string needs the delimiter re because the expression itself contains a bracket
    // followed by a quote. Only a literal key is found, not one passed in a variable, and the
    // search runs over the unstripped source, so a call in a comment counts as well.
    static const std::regex call(R"re(getText\s*\(\s*"([^"]+)"\s*\))re");
    for (const std::string& file : gameSources()) {
        const std::string src = readText(file);
        for (auto it = std::sregex_iterator(src.begin(), src.end(), call); it != std::sregex_iterator(); ++it)
            keys.insert((*it)[1].str());
    }
    return keys;
}

TEST(Assets, TextTablesHoldEveryKey) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The search paths belong to a shared object, so they are kept and put back at the end. The
    // checks in between are EXPECT and not ASSERT, so a failed one does not skip that.
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({testing_support::assetsDir()});
    const std::set<std::string> keys = keysNamedByTheCode();
    std::set<std::string> firstKeys;
    for (const std::string& lang : kLanguages) {
        StringUtil* util = StringUtil::instance();
        // Without this, keys of the language loaded before could hide a gap in the next table.
        util->clear();
        util->loadTxt(lang.c_str());
        std::set<std::string> have;
        for (const auto& kv : util->texts()) {
            have.insert(kv.first);
            EXPECT_FALSE(kv.second.empty()) << lang << ": " << kv.first << " is empty";
            EXPECT_NE(kv.second.back(), '\n') << lang << ": " << kv.first << " ends in a line break";
        }
        for (const std::string& key : keys) EXPECT_TRUE(have.count(key)) << lang << ".txt lacks " << key;
        // The first language sets the reference, and comparing whole sets finds extra keys as well
        // as missing ones, also keys that no code asks for.
        if (firstKeys.empty()) firstKeys = have;
        EXPECT_EQ(have, firstKeys) << lang << ".txt holds other keys than " << kLanguages[0] << ".txt";
    }
    StringUtil::instance()->clear();
    files->setSearchPaths(saved);
}

struct SizeCase {
    const char* name;
    int width, height;
    // False turns width and height into lower bounds.
    bool exact;
};

TEST(Assets, PicturesHaveTheSizesTheLayoutsNeed) {
    const SizeCase cases[] = {
        {"white.png", 1, 1, true},
        {"mask.png", 32, 32, false},
        {"ingame/background.png", 480, 800, true},
        {"mainmenu/main_bg.png", 480, 800, true},
        {"more/Google_800x480_b.png", 480, 800, true},
        {"ingame/ui_time001.png", 270, 0, true},
        {"mainmenu/popup.png", 48, 48, false},
        {"more/top.png", 100, 90, false},
        {"more/bottom.png", 100, 90, false},
        {"more/board_v.png", 400, 667, false},  // two halves cover 480 wide; 1.2 times covers 480 x 800
        {"ingame/star000.png", 168, 163, false},
        {"ingame/star001.png", 168, 163, false},
    };
    for (const SizeCase& c : cases) {
        engine::Image img;
        ASSERT_TRUE(engine::loadPngFile(testing_support::assetsDir() + c.name, img)) << c.name;
        if (c.exact) {
            EXPECT_EQ(img.width, c.width) << c.name;
            // A height of 0 leaves it open: ui_time001.png must be exactly 270 wide but may have
            // any height.
            if (c.height) {
                EXPECT_EQ(img.height, c.height) << c.name;
            }
        } else {
            EXPECT_GE(img.width, c.width) << c.name;
            EXPECT_GE(img.height, c.height) << c.name;
        }
    }
    // Animation frames are cut at the picture's origin with a fixed size.
    struct Frames {
        const char* pattern;
        int width, height;
    } frames[] = {{"ingame/gate_r%03d.png", 39, 39},
                  {"ingame/gate_b%03d.png", 39, 39},
                  {"ingame/starlight00%d.png", 168, 163},
                  {"more/button%03d.png", 66, 96}};
    for (const Frames& f : frames) {
        std::vector<std::string> names, problems;
        // The problems list is not looked at here, and an unknown placeholder would leave no names
        // to check. The same four patterns stand in kFixedPictures, so the test over that table
        // reports it.
        expand(f.pattern, names, problems);
        for (const std::string& name : names) {
            engine::Image img;
            ASSERT_TRUE(engine::loadPngFile(testing_support::assetsDir() + name, img)) << name;
            // Larger is fine, since only the fixed area at the origin is used; a smaller picture
            // would leave the cut reaching past its edge.
            EXPECT_GE(img.width, f.width) << name;
            EXPECT_GE(img.height, f.height) << name;
        }
    }
}

TEST(Assets, WhiteIsOpaqueWhiteAndTheMaskIsASoftRoundLight) {
    engine::Image white, mask;
    ASSERT_TRUE(engine::loadPngFile(testing_support::assetsDir() + "white.png", white));
    // Comparing the whole buffer also fixes the size, as four bytes are exactly one pixel.
    EXPECT_EQ(white.rgba, (std::vector<uint8_t>{255, 255, 255, 255}));
    ASSERT_TRUE(engine::loadPngFile(testing_support::assetsDir() + "mask.png", mask));
    // Pixels lie row by row with four bytes each, alpha last. In a mask 32 wide, point (1, 2) is
    // pixel 65 and its alpha is byte 263.
    auto alpha = [&](int x, int y) { return mask.rgba[(static_cast<size_t>(y) * mask.width + x) * 4 + 3]; };
    const int cx = mask.width / 2, cy = mask.height / 2;
    EXPECT_GE(alpha(cx, cy), 250);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(0, cy), 0);
    EXPECT_EQ(alpha(cx, mask.height - 1), 0);
    // falls off steadily from the centre to the rim
    EXPECT_GT(alpha(cx + mask.width / 4, cy), alpha(cx + mask.width * 3 / 8, cy));
    // Together with the check before it this samples the slope at a quarter and at three eighths
    // of the width from the centre: x 24 and 28 in a mask 32 wide. The light must still be above 0
    // at the outer point, so it can't end early in a hard edge.
    EXPECT_GT(alpha(cx + mask.width * 3 / 8, cy), 0);
}

TEST(Assets, FullScreenPicturesAreOpaque) {
    // Backgrounds are drawn over nothing: a see-through point shows black.
    for (const char* name :
         {"ingame/background.png", "mainmenu/main_bg.png", "more/Google_800x480_b.png", "more/board_v.png"}) {
        engine::Image img;
        ASSERT_TRUE(engine::loadPngFile(testing_support::assetsDir() + name, img)) << name;
        size_t seeThrough = 0;
        // Starts at the first alpha byte and steps one pixel at a time; each alpha other than 255
        // adds one, so a failure tells how many points are affected.
        for (size_t i = 3; i < img.rgba.size(); i += 4) seeThrough += img.rgba[i] != 255;
        EXPECT_EQ(seeThrough, 0u) << name;
    }
}

TEST(Assets, EveryPictureDecodesAndEverySoundIsOggVorbis) {
    size_t pictures = 0, sounds = 0;
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::assetsDir())) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        if (entry.path().extension() == ".png") {
            engine::Image img;
            EXPECT_TRUE(engine::loadPngFile(path, img)) << path;
            ++pictures;
        } else if (entry.path().extension() == ".ogg") {
            // An Ogg file starts with OggS, and in a Vorbis stream the word vorbis follows at byte
            // 29, after the first page's header and the packet type, so 64 bytes are enough. A
            // shorter file just gives a shorter text and fails the checks.
            const std::string head = readText(path).substr(0, 64);
            EXPECT_EQ(head.compare(0, 4, "OggS"), 0) << path;
            EXPECT_NE(head.find("vorbis"), std::string::npos) << path;
            ++sounds;
        }
    }
    EXPECT_GT(pictures, 100u);
    // An exact count, so adding or removing a sound file means changing this number too, while the
    // pictures only have a lower limit.
    EXPECT_EQ(sounds, 17u);
}

}  // namespace
