#pragma once

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"

namespace engine {

// An off-screen picture that game code draws into, shown by its own sprite.
//
// Between begin() and end(), clear() and visitNode() record a pass into the
// director's off-screen list; the renderer draws the passes before the scene,
// so what is drawn during a frame's updates shows in that frame. A visited
// node is drawn with its own transform as if it had no parent, in the
// target's points (origin bottom left). visitNode can restrict the channels
// written (ColorMask::alphaOnly() to cut holes into a darkness).
//
// The node's content size is the texture size, its anchor the centre; the
// sprite (getSprite()) fills it and carries the blend function the texture is
// shown with.
class RenderTexture : public Node {
public:
    static RefPtr<RenderTexture> create(int width, int height);
    const char* kind() const override { return "RenderTexture"; }

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Inside a pass: clears the target. Outside: a pass of its own that only clears.
    void clear(float r, float g, float b, float a);
    void visitNode(Node* node, ColorMask mask = ColorMask::all());
    void end();
    bool isDrawing() const { return drawing_; }
    // Passes recorded since creation (tests).
    unsigned getPassCount() const { return passes_; }

    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const { return texture_.get(); }

protected:
    RenderTexture() = default;
    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
    bool drawing_ = false;
    unsigned passes_ = 0;
};

}  // namespace engine
