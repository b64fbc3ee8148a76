/*
 * Puts the engine's process-wide singletons into a known state for one test, then drives them by
 * hand. Frames run through the director's mainLoop with a fixed kDt, so their length does not
 * depend on the machine, and touches go straight to the touch dispatcher. The node searches share
 * one depth-first walk that starts at the given root or, without one, at the running scene.
 * Because the director, search paths, audio player and clock are global, two runtimes alive at
 * once would overwrite each other's setup.
 */
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/core/Label.h"
#include "engine/core/MenuItemImage.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Scale9Sprite.h"
#include "engine/core/SceneDump.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/Picture.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/UserDefault.h"

using namespace engine;

namespace testing_support {

// The clock counts microseconds: 1767268800 s times 1,000,000 is about 1.77e15, which overflows 32
// bits, hence the int64_t before the multiplication.
TestRuntime::TestRuntime() : clock_(int64_t(1767268800) * 1000000) {
    FileUtils* fu = FileUtils::getInstance();
    // Must be read before setSearchPaths below, since the destructor restores this list.
    savedSearchPaths_ = fu->getSearchPaths();
    fu->setWritablePath(writable_.path());
    // The order matters: a picture made by the test hides an asset of the same name.
    fu->setSearchPaths({pictures_.path(), assetsDir()});
    setPreparedPictures(assetsDir(), preparedDir());
    // Dropped once the writable path points at the fresh folder, so the next use builds its
    // instance there.
    UserDefault::destroyInstance();
    setAudioPlayer(&audio_);
    setClock(&clock_);
    Director* d = Director::getInstance();
    d->reset();
    TextureCache::getInstance()->removeAllTextures();
    d->setFrameSize(480, 800);
    d->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
    d->setAnimationInterval(1.0 / 60);
    d->setFrameConsumer(&renderer_);
}

// The temporary folders, renderer, audio player and clock are members, so they outlive this body.
// Pending saves are therefore drained while the folders still exist, and the globals let go of the
// members before these are destroyed.
TestRuntime::~TestRuntime() {
    drainSaves();  // nothing left to write into the temporary folders
    Director* d = Director::getInstance();
    d->reset();
    d->setFrameConsumer(nullptr);
    TextureCache::getInstance()->removeAllTextures();
    UserDefault::destroyInstance();
    setAudioPlayer(nullptr);
    setClock(nullptr);
    FileUtils::getInstance()->setSearchPaths(savedSearchPaths_);
    setPreparedPictures("", "");
}

std::string TestRuntime::makePicture(const std::string& name, int width, int height, Color4B color) {
    std::string path = pictures_.path() + name;
    // A name such as "ingame/pause.png" needs its "ingame" folder first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Image img;
    img.width = width;
    img.height = height;
    // Four bytes per pixel, so a 2 x 3 picture takes 24. Widening each factor to size_t keeps the
    // product out of int arithmetic.
    img.rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = color.r;
        img.rgba[i + 1] = color.g;
        img.rgba[i + 2] = color.b;
        img.rgba[i + 3] = color.a;
    }
    // A failed write marks the test as failed but does not stop it; the path is returned either
    // way.
    if (!savePngFile(path, img)) ADD_FAILURE() << "cannot write " << path;
    return path;
}

void TestRuntime::run(Scene* scene) {
    director().replaceScene(scene);
    step();
}

void TestRuntime::step(int frames) {
    for (int i = 0; i < frames; ++i) director().mainLoop(kDt);
}

void TestRuntime::advance(float seconds) {
    // 0.5 s gives 30 frames, while 0.008 s is 0.48 of a frame and rounds to none.
    step(int(std::lround(seconds / kDt)));
}

void TestRuntime::touchDown(float x, float y, int id) {
    director().getTouchDispatcher().touchBegan(id, Vec2(x, y));
}
void TestRuntime::touchMove(float x, float y, int id) {
    director().getTouchDispatcher().touchMoved(id, Vec2(x, y));
}
void TestRuntime::touchUp(float x, float y, int id) {
    director().getTouchDispatcher().touchEnded(id, Vec2(x, y));
}
void TestRuntime::touchCancel(float x, float y, int id) {
    director().getTouchDispatcher().touchCancelled(id, Vec2(x, y));
}

void TestRuntime::tap(float x, float y) {
    touchDown(x, y);
    touchUp(x, y);
}

void TestRuntime::drag(float x1, float y1, float x2, float y2, float seconds) {
    touchDown(x1, y1);
    // At least one step, so a drag of 0 seconds still moves and the division below never has a
    // zero divisor. 0.1 s gives 6 steps.
    int steps = std::max(1, int(std::lround(seconds / kDt)));
    for (int i = 1; i <= steps; ++i) {
        // The frame comes before the move, so the touch-down is seen by a frame of its own, and no
        // frame runs between the last move and the lift.
        step();
        float t = float(i) / float(steps);
        // With 4 steps from x = 100 to 200 the moves land on 125, 150, 175 and 200, so the last
        // one is already at the lift point.
        touchMove(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    touchUp(x2, y2);
}

void TestRuntime::pressBack() {
    director().keyBackClicked();
}

void TestRuntime::tapNode(const Node* node) {
    if (!node) {
        ADD_FAILURE() << "tapNode: no node to tap";
        return;
    }
    const Rect box = screenBox(node);
    tap(box.getMidX(), box.getMidY());
}

// All four corners are needed because under rotation any of them can be the outermost. An unscaled
// 100 x 50 node turned by 90 degrees yields a box 50 wide and 100 high.
Rect screenBox(const Node* node) {
    const Size size = node->getContentSize();
    const Vec2 corners[] = {node->convertToWorldSpace(Vec2(0, 0)),
                            node->convertToWorldSpace(Vec2(size.width, 0)),
                            node->convertToWorldSpace(Vec2(0, size.height)),
                            node->convertToWorldSpace(Vec2(size.width, size.height))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Tries each picture-bearing type in turn. A null node fails every cast and gives "".
std::string imageNameOf(const Node* node) {
    if (auto* s = dynamic_cast<const Sprite*>(node)) return s->getImageName();
    if (auto* b = dynamic_cast<const SpriteBatchNode*>(node))
        return b->getTexture() ? b->getTexture()->getName() : "";
    if (auto* s9 = dynamic_cast<const Scale9Sprite*>(node)) return s9->getImageName();
    if (auto* p = dynamic_cast<const ProgressTimer*>(node)) return p->getSprite()->getImageName();
    // A menu item answers with its normal image's name, found by recursion; without a normal image
    // the result is "".
    if (auto* item = dynamic_cast<const MenuItemSprite*>(node)) return imageNameOf(item->getNormalImage());
    return "";
}

std::string textOf(const Node* node) {
    if (auto* l = dynamic_cast<const Label*>(node)) return l->getString();
    return "";
}

namespace {
// Tests a node before its children, so a parent comes ahead of its descendants in out. Without
// firstOnly the children of a match are searched too, and nested matches are all collected.
void walk(Node* n, const std::function<bool(Node*)>& match, std::vector<Node*>& out, bool firstOnly) {
    // The check on out also ends the callers' loops: after the first match every remaining sibling
    // returns at once.
    if (!n || (firstOnly && !out.empty())) return;
    if (match(n)) {
        out.push_back(n);
        if (firstOnly) return;
    }
    for (auto& c : n->getChildren()) walk(c.get(), match, out, firstOnly);
}
std::vector<Node*> find(Node* root, const std::function<bool(Node*)>& match, bool firstOnly) {
    std::vector<Node*> out;
    // With neither a root nor a running scene, walk gets null and the result is empty.
    walk(root ? root : Director::getInstance()->getRunningScene(), match, out, firstOnly);
    return out;
}
Node* first(const std::vector<Node*>& v) {
    return v.empty() ? nullptr : v.front();
}
}  // namespace

std::vector<Node*> TestRuntime::findAllByTag(int tag, Node* root) const {
    return find(
        root, [&](Node* n) { return n->getTag() == tag; }, false);
}
std::vector<Node*> TestRuntime::findAllByImage(const std::string& image, Node* root) const {
    // Menu items match through their normal image, so skip the item itself.
    return find(
        root, [&](Node* n) { return !dynamic_cast<MenuItem*>(n) && imageNameOf(n) == image; }, false);
}
// The Label test is needed because textOf gives "" for other nodes, so a search for "" would
// otherwise return those as well.
std::vector<Node*> TestRuntime::findAllByText(const std::string& text, Node* root) const {
    return find(
        root, [&](Node* n) { return dynamic_cast<Label*>(n) && textOf(n) == text; }, false);
}
Node* TestRuntime::findByTag(int tag, Node* root) const {
    return first(find(
        root, [&](Node* n) { return n->getTag() == tag; }, true));
}
Node* TestRuntime::findByImage(const std::string& image, Node* root) const {
    return first(find(
        root, [&](Node* n) { return !dynamic_cast<MenuItem*>(n) && imageNameOf(n) == image; }, true));
}
Node* TestRuntime::findByText(const std::string& text, Node* root) const {
    return first(find(
        root, [&](Node* n) { return dynamic_cast<Label*>(n) && textOf(n) == text; }, true));
}

std::string TestRuntime::dumpJson(Node* root) const {
    return root ? dumpNodeJson(root) : dumpRunningScene();
}

}  // namespace testing_support

// LeakSanitizer: fontconfig 2.14 (Debian 12) leaks a few hundred bytes while it
// parses its configuration files, once per process. Not ours; keep it out of
// every suite that links the test runtime.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
// Keeps the list of matched suppressions out of the test output. Both hooks need C linkage, as the
// sanitizer runtime looks them up by their plain names.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
