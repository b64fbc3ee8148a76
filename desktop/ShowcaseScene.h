#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace desktop {

// A development scene that shows every node kind the renderer draws: a tinted
// sprite, a sprite batch (the walls of level 1), labels in English, Korean and
// Japanese, a scale-9 frame, a running bar timer, a motion streak behind a
// moving marker, and a darkness render texture with soft mask holes (around
// the marker, the goal and a torch the finger places). The back key ends the
// program.
//
// The pictures it needs ("white.png", "mask.png" when the content has them,
// else its own) are drawn in code and written under the writable directory's
// "showcase/" folder, which joins the search paths.
engine::RefPtr<engine::Scene> createShowcaseScene();

}  // namespace desktop
