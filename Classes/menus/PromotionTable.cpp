/*
 * Holds the built-in app table and looks entries up by region and index.
 */
#include "menus/PromotionTable.h"

#include <cstring>

namespace promotion_table {
namespace {

// Joins adjacent literals, so "pipeflow" gives the icon "more/google/pipeflow.png".
#define APP(key) \
    { "more/google/" key ".png", "more/banner_" key ".png", "com.vantrel." key }
// Rows follow the order of Region.
const Entry kTable[3][kEntries] = {
    {APP("blockgarden"), APP("starhopper"), APP("wordorchard"), APP("pipeflow"), APP("colordrop")},
    {APP("blockgarden"), APP("starhopper"), APP("wordorchard"), APP("pipeflow"), APP("colordrop")},
    {APP("blockgarden"), APP("starhopper"), APP("wordorchard"), APP("pipeflow"), APP("colordrop")},
};
#undef APP

}  // namespace

// Matches exact lower case; null gives OTHER.
Region regionOf(const char* country) {
    if (country && std::strcmp(country, "kr") == 0) return KOREA;
    if (country && std::strcmp(country, "jp") == 0) return JAPAN;
    return OTHER;
}

const Entry& entry(Region region, int index) {
    // Only the index is checked; an outside one gives entry 0.
    if (index < 0 || index >= kEntries) index = 0;
    return kTable[region][index];
}

}  // namespace promotion_table
