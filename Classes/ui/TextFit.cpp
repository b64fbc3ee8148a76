#include "ui/TextFit.h"

#include "records/TextCut.h"

namespace text_fit {

namespace {

// Where the character of `text` that ends at byte `end` starts.
std::string::size_type previousBoundary(const std::string& text, std::string::size_type end) {
    if (end == 0) return 0;
    std::string::size_type at = end - 1;
    while (at > 0 && isUtf8Continuation(static_cast<unsigned char>(text[at]))) --at;
    return at;
}

}  // namespace

std::string fitToWidth(engine::Label* label, const std::string& text, float width) {
    if (!label) return text;
    const std::string kept = label->getString();
    auto widthOf = [&](const std::string& s) {
        label->setString(s);
        return label->getContentSize().width;
    };
    std::string result = text;
    if (widthOf(text) > width) {
        // Drop characters from the end until the rest and the ellipsis fit.
        std::string::size_type end = text.size();
        do {
            end = previousBoundary(text, end);
            result = text.substr(0, end) + kEllipsis;
        } while (end > 0 && widthOf(result) > width);
    }
    label->setString(kept);
    return result;
}

void setFitted(engine::Label* label, const std::string& text, float width) {
    if (!label) return;
    label->setString(fitToWidth(label, text, width));
}

}  // namespace text_fit
