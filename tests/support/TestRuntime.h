#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioPlayer.h"
#include "engine/platform/Clock.h"
#include "engine/render/NullRenderer.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// A headless game runtime for one test. Make one at the start of a test (or
// as a fixture member); its destructor puts everything back.
//
// While it lives:
// - the writable directory is a fresh temporary folder (writablePath());
// - resources are searched first in a second temporary folder (picturesDir(),
//   filled with makePicture()), then in the repository's assets folder;
// - the director is fresh: 480 x 800 window and design size, show-all,
//   1/60 s frames, the NullRenderer attached, nothing paused;
// - audio goes to a RecordingAudioPlayer (audio());
// - the clock is a FixedClock (clock()) set to 2026-01-01 12:00 UTC.
//
// Time: step(n) runs n frames of kDt (1/60 s); advance(seconds) runs as many
// frames as cover that time (rounded to the nearest frame). Scene changes take
// effect at the next frame, so run(scene) steps once to show the scene.
//
// Input (design points, origin bottom left): touchDown/Move/Up/Cancel send one
// event each and do not step; tap() is a down and an up at one point with no
// frame between; drag() goes down, moves in equal steps with one frame per
// step over `seconds`, and lifts at the end point. pressBack() sends the back
// key. Input reaches the running scene even while the director is paused.
// tapNode(node) taps the centre of the node's box on the screen (screenBox:
// its content rectangle after every parent's transform, in design points), so
// a test taps the button it means rather than a coordinate.
//
// Finding nodes: findByTag / findByImage / findByText search the running scene
// (or a given root) depth first in drawing order and return the first match or
// null; the findAll* variants return every match. Images match by resource
// name ("ingame/pause.png").
class TestRuntime {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    TestRuntime();
    ~TestRuntime();
    TestRuntime(const TestRuntime&) = delete;
    TestRuntime& operator=(const TestRuntime&) = delete;

    engine::Director& director() { return *engine::Director::getInstance(); }
    engine::NullRenderer& renderer() { return renderer_; }
    engine::RecordingAudioPlayer& audio() { return audio_; }
    engine::FixedClock& clock() { return clock_; }
    const std::string& writablePath() const { return writable_.path(); }
    const std::string& picturesDir() const { return pictures_.path(); }

    // Writes a w x h PNG of one colour under picturesDir() (sub-folders made as
    // needed), found afterwards by that resource name. Returns its full path.
    std::string makePicture(const std::string& name, int width, int height,
                            engine::Color4B color = engine::Color4B(255, 255, 255, 255));

    // Replaces (or starts) the running scene and steps one frame so it shows.
    void run(engine::Scene* scene);
    engine::Scene* scene() const { return engine::Director::getInstance()->getRunningScene(); }

    void step(int frames = 1);
    void advance(float seconds);

    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    void touchCancel(float x, float y, int id = 0);
    void tap(float x, float y);
    void drag(float x1, float y1, float x2, float y2, float seconds);
    void pressBack();
    // Taps the centre of screenBox(node); a null node taps nothing and
    // fails the running test.
    void tapNode(const engine::Node* node);

    engine::Node* findByTag(int tag, engine::Node* root = nullptr) const;
    engine::Node* findByImage(const std::string& image, engine::Node* root = nullptr) const;
    engine::Node* findByText(const std::string& text, engine::Node* root = nullptr) const;
    std::vector<engine::Node*> findAllByTag(int tag, engine::Node* root = nullptr) const;
    std::vector<engine::Node*> findAllByImage(const std::string& image, engine::Node* root = nullptr) const;
    std::vector<engine::Node*> findAllByText(const std::string& text, engine::Node* root = nullptr) const;

    // The running scene (or `root`) as JSON text.
    std::string dumpJson(engine::Node* root = nullptr) const;

private:
    TempDir writable_;
    TempDir pictures_;
    engine::NullRenderer renderer_;
    engine::RecordingAudioPlayer audio_;
    engine::FixedClock clock_;
    std::vector<std::string> savedSearchPaths_;
};

// The resource name of what a node shows ("" for nodes without a picture).
std::string imageNameOf(const engine::Node* node);
// The box around a node's content rectangle on the screen, after every
// parent's transform (position, anchor, scale, rotation), in design points.
engine::Rect screenBox(const engine::Node* node);
// The text of a Label ("" for other nodes).
std::string textOf(const engine::Node* node);

}  // namespace testing_support
