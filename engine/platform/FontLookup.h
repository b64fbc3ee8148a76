#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Where font files come from. Font draws with FreeType on every target; the
// platform backend only says which file to open: fontconfig on Linux, the
// system font folder on Android. Engine thread only.

// The file of the font for a family name ("Arial" may give a metric-compatible
// font); "" when the platform has no usable font at all.
std::string fontFileForFamily(const std::string& family);

// The preferred font file that has a glyph for `cp`, "" when none is known.
std::string fallbackFontFileFor(uint32_t cp);

}  // namespace engine
