#pragma once

// The maker's other apps, built in for when the download client holds no
// list: per region ("kr", "jp", every other country) five entries of icon
// picture, banner picture and store package. All three regions promote the
// same five apps today.
namespace promotion_table {

constexpr int kEntries = 5;

struct Entry {
    const char* icon;     // the more-games pages, under "more/google/"
    const char* banner;   // the main menu's banner, under "more/"
    const char* package;  // the store package
};

enum Region { KOREA = 0, JAPAN = 1, OTHER = 2 };

// The region of a country code as the host reports it.
Region regionOf(const char* country);

// Entry `index` (0..4) of the region.
const Entry& entry(Region region, int index);

}  // namespace promotion_table
