#pragma once

#include <string>

namespace desktop {

// Development aid for scripts ("popup KIND TYPE"): adds a popup over the
// first layer of the running scene at z 100 (tag 7), for looking at popups
// that no screen opens yet. KIND: alert, choice, update (TYPE becomes the
// update type), attendance, setting, gplus, login. False for an unknown kind
// or when there is no running screen.
bool openPopup(const std::string& kind, int type);

}  // namespace desktop
