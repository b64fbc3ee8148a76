#pragma once

#include "engine/core/Node.h"

namespace engine {

// The root of what the director shows. Its origin is the design area's bottom
// left and its content size the design size.
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    const char* kind() const override { return "Scene"; }

protected:
    Scene();
};

}  // namespace engine
