/*
 * Expands the bridge code table into a constant array and answers lookups on it. The name,
 * achievement and carrier queries go through find and give a neutral answer for an unknown code.
 */
#include "records/BridgeCodes.h"

#include <algorithm>
#include <iterator>

namespace bridge {
namespace {

#define TUNNELRY_BRIDGE_INFO_ROW(code, name, out, in, achievement, answer, line) \
    {code, #name, out, in, achievement, DesktopAnswer::answer, line},
const CodeInfo kCodes[] = {TUNNELRY_BRIDGE_CODES(TUNNELRY_BRIDGE_INFO_ROW)};
#undef TUNNELRY_BRIDGE_INFO_ROW

}  // namespace

const CodeInfo* codes() {
    return kCodes;
}

size_t codeCount() {
    return std::size(kCodes);
}

const CodeInfo* find(int code) {
    const CodeInfo* end = std::end(kCodes);
    // The binary search needs the rows in ascending code order. For an absent code it stops at the
    // next larger row or the end, hence the equality test.
    const CodeInfo* at =
        std::lower_bound(std::begin(kCodes), end, code, [](const CodeInfo& c, int v) { return c.code < v; });
    return at != end && at->code == code ? at : nullptr;
}

const char* name(int code) {
    const CodeInfo* c = find(code);
    return c ? c->name : "?";
}

bool isAchievement(int code) {
    const CodeInfo* c = find(code);
    return c && c->achievement;
}

bool arrivesAs(int code, Form form) {
    const CodeInfo* c = find(code);
    return c && (c->in & form) != 0;
}

}  // namespace bridge
