#pragma once

#include <string>

#include "engine/core/Label.h"

namespace text_fit {

// The ellipsis a cut text ends with.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// `text` as `label` (its font and size) draws it within `width` points: the
// whole text when it fits, else the longest start of it, cut at a UTF-8
// character boundary, followed by the ellipsis. Leaves the label's text as it
// was.
std::string fitToWidth(engine::Label* label, const std::string& text, float width);

// Sets `label` to `text` cut to `width` points as fitToWidth does.
void setFitted(engine::Label* label, const std::string& text, float width);

}  // namespace text_fit
