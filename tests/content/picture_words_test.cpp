// The words on the pictures, as the content generator draws them (its list
// tools/content/picture_words.tsv): a picture that every language shares
// shows no letters (pictograms, numbers and symbols only; the names of the
// game, its publisher and the promoted apps aside), and a picture in a
// language folder shows only words of that language. Also the digit pictures
// against the advances the screens draw them at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Image.h"
#include "tests/support/TempDir.h"

namespace {

std::string sourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    std::string d = dir && *dir ? dir : ".";
    if (d.back() != '/') d.push_back('/');
    return d;
}

// Names, not words: they read the same in every language.
const std::set<std::string> kNames = {"TUNNELRY",  "VANTREL GAMES", "Block Garden", "Color Drop",
                                      "Pipe Flow", "Star Hopper",   "Word Orchard"};

std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        uint32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

enum class Script { None, Latin, Hangul, Japanese };

// The writing system of a letter; None for digits, symbols and spaces.
Script scriptOf(uint32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
        (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x370 && cp <= 0x4FF))
        return Script::Latin;  // Latin, and Greek and Cyrillic letters with it
    if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F))
        return Script::Hangul;
    if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xFF21 && cp <= 0xFF5A))
        return Script::Japanese;  // kana, kanji, full-width letters
    return Script::None;
}

std::map<std::string, std::vector<std::string>> readWordsList() {
    std::map<std::string, std::vector<std::string>> words;
    std::ifstream in(sourceDir() + "tools/content/picture_words.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        words[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return words;
}

TEST(PictureWords, SharedPicturesShowNoLettersAndLanguagePicturesOnlyTheirOwn) {
    const auto words = readWordsList();
    ASSERT_GT(words.size(), 50u) << "the generator's words list is missing";
    int shared = 0, own = 0;
    for (const auto& [picture, texts] : words) {
        std::string language;
        for (const char* lang : {"kr", "jp", "en"})
            if (picture.find(std::string("/") + lang + "/") != std::string::npos) language = lang;
        EXPECT_TRUE(std::ifstream(testing_support::assetsDir() + picture).good())
            << picture << " is not in assets";
        for (const std::string& text : texts) {
            std::set<Script> scripts;
            for (uint32_t cp : codePoints(text))
                if (scriptOf(cp) != Script::None) scripts.insert(scriptOf(cp));
            if (language.empty()) {
                ++shared;
                if (kNames.count(text)) continue;
                EXPECT_TRUE(scripts.empty()) << picture << " (every language) says \"" << text << "\"";
            } else {
                ++own;
                const Script mine = language == "kr"   ? Script::Hangul
                                    : language == "jp" ? Script::Japanese
                                                       : Script::Latin;
                for (Script s : scripts)
                    EXPECT_EQ(s, mine) << picture << " says \"" << text << "\" in another language";
            }
        }
    }
    EXPECT_GT(shared, 20);
    EXPECT_GT(own, 20);
}

// The digits' glyphs (opaque columns) against the steps the screens place
// them at, in picture points: no gap above 4 points between two digits, no
// overlap above 3, so that "600" reads as one number.
TEST(PictureWords, DigitPicturesFillTheAdvanceTheyAreDrawnAt) {
    struct Set {
        const char* prefix;
        std::vector<float> advances;  // the step divided by the scale it is drawn at
    } sets[] = {
        {"ingame/num", {15 / 0.7f, 20, 23, 25, 18 / 0.8f}},
        {"ingame/bnum", {23, 25, 18 / 0.8f}},
    };
    for (const Set& set : sets) {
        const float widest = *std::max_element(set.advances.begin(), set.advances.end());
        const float narrowest = *std::min_element(set.advances.begin(), set.advances.end());
        for (char d = '0'; d <= '9'; ++d) {
            const std::string name = std::string(set.prefix) + d + ".png";
            engine::Image img;
            ASSERT_TRUE(engine::loadPngFile(testing_support::assetsDir() + name, img)) << name;
            int left = img.width, right = -1;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    if (img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4 + 3] > 100) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            const float glyph = float(right - left + 1);
            EXPECT_LE(widest - glyph, 4.0f) << name << ": a gap between digits";
            EXPECT_LE(glyph - narrowest, 3.0f) << name << ": digits run into each other";
        }
    }
}

}  // namespace
