#pragma once

#include <string>

// The flag picture of a country code as the host reports it: "flag/<code>.png"
// when the code is two ASCII letters and that picture exists, else
// "flag/none.png". Anything else the host sends (a path, a longer text, an
// empty one) never reaches a file name.
std::string flagImageFor(const char* country);
