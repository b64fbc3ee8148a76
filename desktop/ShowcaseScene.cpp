// Sections: pictures drawn in code; the layer.

#include "ShowcaseScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/MotionStreak.h"
#include "engine/core/ProgressFromTo.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/RepeatForever.h"
#include "engine/core/RotateBy.h"
#include "engine/core/Scale9Sprite.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "maze/MazeModel.h"

using namespace engine;

namespace desktop {
namespace {

constexpr int kCell = 28;
constexpr int kMazeX = 100, kMazeY = 36;  // bottom left of the maze
// Wall thickness. buildMaze() also adds it to the wall length, so that walls meeting at a corner
// leave no notch.
constexpr int kWall = 4;
constexpr float kStepTime = 0.18f;    // marker time per cell
const Rect kPanel(20, 20, 440, 400);  // the dark panel over the maze
const char* kFont = "Arial";

// ---- pictures drawn in code -------------------------------------------------

using Painter = std::function<Color4B(float x, float y)>;  // x, y in 0..1, y from the top

// Paints a picture pixel by pixel, saves it as a PNG in the writable directory and returns its
// name relative to that directory. The name resolves only while the writable directory is a search
// path, which makePictures() sees to first. A failed write is logged and the name is returned all
// the same.
std::string picture(const std::string& name, int w, int h, const Painter& paint) {
    const std::string resource = "showcase/" + name;
    const std::string path = FileUtils::getInstance()->getWritablePath() + resource;
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampled at pixel centres: for w = 64, x runs from 0.5/64 to 63.5/64, so a symmetric
            // shape comes out symmetric.
            Color4B c = paint((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
            uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    if (!makeDirectories(FileUtils::getInstance()->getWritablePath() + "showcase"))
        ENGINE_LOG_ERROR("showcase: cannot create its folder");
    if (!savePngFile(path, img)) ENGINE_LOG_ERROR("showcase: cannot write %s", path.c_str());
    // A texture cached under this name from an earlier showing would hide the file just written.
    TextureCache::getInstance()->removeTextureForKey(resource);
    return resource;
}

// Maps 0..1 to 0..255, so 0.5 gives 128. Clamping comes first because a value above 1 would wrap
// around in 8 bits.
uint8_t byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

float roundedBoxCoverage(float x, float y, float w, float h, float radius) {
    // Distance outside a rounded rectangle of w x h pixels, antialiased over one pixel.
    float px = std::abs(x * w - w / 2) - (w / 2 - radius), py = std::abs(y * h - h / 2) - (h / 2 - radius);
    // Negative inside, 0 on the edge, positive outside. For a 20 x 20 box of radius 5, the centre
    // has px = py = -5 and gives -10, so coverage 1; the middle of a side has px = 5, py = -5 and
    // gives 0, so coverage 0.5.
    float outside =
        std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f) - radius;
    return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

// Resource names of the pictures, as passed to Sprite::create().
struct Pictures {
    std::string white, mask, sky, badge, frame, bar, barBack, marker, gate;
};

// Makes the pictures afresh on each call, except that white and mask come from the content when it
// has files of those names. The search path is added only if it is not there yet, so opening the
// scene again does not pile up entries.
Pictures makePictures() {
    FileUtils* fu = FileUtils::getInstance();
    // The folder is found through the writable directory itself.
    bool listed = false;
    for (const auto& p : fu->getSearchPaths()) listed |= p == fu->getWritablePath();
    if (!listed) fu->addSearchPath(fu->getWritablePath());

    Pictures p;
    p.white = fu->isFileExist("white.png")
                  ? "white.png"
                  : picture("white.png", 1, 1, [](float, float) { return Color4B(255, 255, 255, 255); });
    p.mask = fu->isFileExist("mask.png") ? "mask.png" : picture("mask.png", 64, 64, [](float x, float y) {
        // Opaque in the middle, a smooth fall to transparent at the rim.
        float d = std::hypot(x - 0.5f, y - 0.5f) * 2;
        // d is 0 at the centre and 1 at the middle of a side. a falls in a straight line from 1 at
        // d = 0.45 to 0 at d = 1, and the cubic below eases both ends: d = 0.725 gives a = 0.5 and
        // an alpha of 0.5.
        float a = d < 0.45f ? 1.0f : std::max(0.0f, 1 - (d - 0.45f) / 0.55f);
        return Color4B(255, 255, 255, byte(a * a * (3 - 2 * a)));
    });
    p.sky = picture("sky.png", 1, 64, [](float, float y) {
        // The top row is about twice as bright as the bottom one. One column is enough, since the
        // colour does not depend on x and build() stretches it sideways.
        return Color4B(byte(0.06f + 0.06f * (1 - y)), byte(0.07f + 0.07f * (1 - y)),
                       byte(0.12f + 0.12f * (1 - y)), 255);
    });
    p.badge = picture("badge.png", 72, 72, [](float x, float y) {
        // A white star on a light disc; the tint colours it.
        float dx = x - 0.5f, dy = 0.5f - y, r = std::hypot(dx, dy) * 2, a = std::atan2(dy, dx);
        // The star's edge swings between radius 0.3 and 0.8 five times around the circle, which
        // makes the five points.
        float star = 0.55f + 0.25f * std::cos(5 * a);
        // The disc's radius is 36 pixels, so the factor 36 fades the rim over one pixel.
        float cover = std::clamp((1 - r) * 36, 0.0f, 1.0f);
        float shade = r < star ? 1.0f : 0.55f;
        return Color4B(byte(shade), byte(shade), byte(shade), byte(cover));
    });
    p.frame = picture("frame.png", 48, 48, [](float x, float y) {
        float outer = roundedBoxCoverage(x, y, 48, 48, 14);
        // The inner box is inset by 4 pixels on each side, 48 - 2 * 4 = 40, with its radius cut
        // from 14 to 10 so that the border keeps an even width around the corners. Outside it the
        // coverage is 0 and the border colour shows.
        float inner = roundedBoxCoverage((x * 48 - 4) / 40, (y * 48 - 4) / 40, 40, 40, 10);
        float g = 0.25f + 0.5f * (1 - y);
        return Color4B(byte(0.95f * inner + 0.2f * (1 - inner)),
                       byte(0.85f * inner + 0.75f * (1 - inner) * g),
                       byte(0.55f * inner + 0.95f * (1 - inner)), byte(outer * (inner > 0 ? 0.92f : 1.0f)));
    });
    p.bar = picture("bar.png", 300, 22, [](float x, float y) {
        // Radius 11 is half the height, so the ends are half circles. The back picture is 4 pixels
        // larger each way, which leaves a 2-pixel rim around the bar.
        float cover = roundedBoxCoverage(x, y, 300, 22, 11);
        float shine = 1 - std::abs(y - 0.35f) * 1.2f;
        return Color4B(byte(0.25f + 0.7f * x), byte(0.8f * shine), byte(0.9f - 0.6f * x), byte(cover));
    });
    p.barBack = picture("bar_back.png", 304, 26, [](float x, float y) {
        return Color4B(40, 40, 56, byte(roundedBoxCoverage(x, y, 304, 26, 13)));
    });
    p.marker = picture("marker.png", 20, 20, [](float x, float y) {
        float d = std::hypot(x - 0.5f, y - 0.5f) * 2;
        return Color4B(255, byte(0.85f - 0.4f * d), 60, byte(std::clamp((1 - d) * 10, 0.0f, 1.0f)));
    });
    p.gate = picture("gate.png", 20, 20, [](float x, float y) {
        return Color4B(230, 40, 40, byte(roundedBoxCoverage(x, y, 20, 20, 5)));
    });
    return p;
}

// ---- the layer ----------------------------------------------------------------

class ShowcaseLayer : public Layer {
public:
    // build() runs when the layer is already held by a RefPtr, not from the constructor.
    static RefPtr<ShowcaseLayer> create() {
        RefPtr<ShowcaseLayer> l(new ShowcaseLayer());
        l->build();
        return l;
    }

    void onTouchesBegan(const std::vector<Touch*>& touches) override { placeTorch(touches); }
    void onTouchesMoved(const std::vector<Touch*>& touches) override { placeTorch(touches); }
    void onKeyBack() override {
        log("showcase: back key, ending");
        Director::getInstance()->end();
    }

    // The order matters: the marker moves first, then the streak and the darkness read its
    // position. Drawn earlier, the light would trail the marker by a frame.
    void update(float dt) override {
        elapsed_ += dt;
        walkMarker(dt);
        streak_->setPosition(marker_->getPosition());
        percentLabel_->setString(std::to_string(int(bar_->getPercentage())) + " %");
        drawDarkness();
    }

private:
    void build() {
        pictures_ = makePictures();
        setTouchEnabled(true);
        setKeypadEnabled(true);

        // Background: a vertical gradient stretched over the screen.
        RefPtr<Sprite> sky = Sprite::create(pictures_.sky);
        sky->setPosition(240, 400);
        // Centred on the 480 x 800 screen; the 1 x 64 picture is scaled by 480 across and by 12.5
        // up. z -10 keeps it behind everything else.
        sky->setScale(480, 800.0f / 64);
        addChild(sky.get(), -10);

        // Labels in the three languages.
        addLabel("Tunnelry showcase", 30, 240, 762, Color3B(255, 255, 255));
        addLabel("Find the way out!", 22, 240, 722, Color3B(255, 214, 90));
        addLabel(u8"미로를 빠져나가세요!", 22, 240, 690, Color3B(140, 220, 255));
        addLabel(u8"迷路をぬけよう！", 22, 240, 658, Color3B(255, 150, 190));

        // A tinted sprite, turning.
        RefPtr<Sprite> badge = Sprite::create(pictures_.badge);
        badge->setColor(Color3B(255, 150, 40));
        badge->setPosition(92, 560);
        badge->runAction(RepeatForever::create(RotateBy::create(6.0f, 360)));
        addChild(badge.get());
        addLabel("tinted sprite", 16, 92, 506, Color3B(200, 200, 210));

        // A scale-9 frame stretched to 230 x 96 with a caption inside.
        RefPtr<Scale9Sprite> frame =
            Scale9Sprite::create(pictures_.frame, Rect(0, 0, 48, 48), Rect(16, 16, 16, 16));
        if (frame) {
            frame->setPreferredSize(Size(240, 100));
            frame->setPosition(320, 560);
            addChild(frame.get());
        }
        addLabel("scale-9 frame", 20, 320, 574, Color3B(60, 40, 20));
        addLabel("240 x 100 from 48 x 48", 14, 320, 548, Color3B(90, 70, 50));

        // A bar timer filling from the left over 4 s, again and again.
        RefPtr<Sprite> back = Sprite::create(pictures_.barBack);
        back->setPosition(240, 466);
        addChild(back.get());
        bar_ = ProgressTimer::create(Sprite::create(pictures_.bar).get());
        // The midpoint at the left edge and a change rate of 1 across and 0 up make the bar grow
        // rightwards at full height.
        bar_->setMidpoint(Vec2(0, 0.5f));
        bar_->setBarChangeRate(Vec2(1, 0));
        bar_->setPosition(240, 466);
        bar_->runAction(RepeatForever::create(ProgressFromTo::create(4.0f, 0, 100)));
        addChild(bar_.get());
        percentLabel_ = addLabel("0 %", 14, 240, 466, Color3B(255, 255, 255));
        addLabel("bar timer", 16, 240, 440, Color3B(200, 200, 210));

        buildMaze();
    }

    // Draws a filled rectangle centred on x, y. w and h are used as scale factors, so they are
    // sizes in points only with a 1 x 1 picture such as the one makePictures() draws. Without a
    // parent the sprite goes on the layer; the parent owns it and the returned pointer is only
    // borrowed.
    Sprite* addRect(float x, float y, float w, float h, Color3B color, int z = 0, Node* parent = nullptr) {
        RefPtr<Sprite> s = Sprite::create(pictures_.white);
        s->setPosition(x, y);
        s->setScale(w, h);
        s->setColor(color);
        (parent ? parent : this)->addChild(s.get(), z);
        return s.get();
    }

    // Adds the text at z 2, above the sprites at z 0. Returns nullptr when the label cannot be
    // made; otherwise the layer owns it and the pointer is borrowed.
    Label* addLabel(const std::string& text, float size, float x, float y, Color3B color) {
        RefPtr<Label> l = Label::create(text, kFont, size);
        if (!l) return nullptr;
        l->setPosition(x, y);
        l->setColor(color);
        addChild(l.get(), 2);
        return l.get();
    }

    // The walls of level 1 in one batch, the marker walking its route with a
    // streak behind it, and the darkness over all of it.
    void buildMaze() {
        maze_.setLevel(1);
        maze_.initMaze();
        if (!maze_.readMapfile(1)) {
            log("showcase: no level 1 in the content, drawing a generated maze");
            maze_.initMaze();
            // Seeded just before makeMaze(), so that a maze drawn from this generator comes out
            // the same on each run.
            engine::random48().seed(1);
            maze_.makeMaze();
        }
        maze_.searchRoot();
        // walkMarker() steps through this copy. It may be empty or hold one cell, and then the
        // marker stays where it is put below.
        for (int i = 0; i < maze_.route.count(); ++i) route_.push_back(maze_.route.get(i));

        // Layers from back to front: panel 0, walls and goal 1, streak 2, marker 3, darkness 4.
        addRect(kPanel.getMidX(), kPanel.getMidY(), kPanel.size.width, kPanel.size.height,
                Color3B(250, 244, 226), 0);
        // The batch uses the same white picture that addRect() gives each wall.
        RefPtr<SpriteBatchNode> walls = SpriteBatchNode::create(pictures_.white, 600);
        const Color3B wallColour(40, 90, 160);
        for (int c = 0; c < maze_.getColumns(); ++c)
            for (int r = 0; r < maze_.getRows(); ++r) {
                const MazeCube* cell = maze_.cell(c, r);
                const float cx = kMazeX + c * kCell + kCell / 2, cy = kMazeY + r * kCell + kCell / 2;
                // 28 + 4 = 32, so a wall reaches 2 points past the cell at both ends. Two
                // neighbours draw their shared wall at the same place: the right wall of column 0
                // is at 114 + 14 = 128, the left wall of column 1 at 142 - 14 = 128.
                const float len = kCell + kWall;
                if (cell->wallUp) addRect(cx, cy + kCell / 2, len, kWall, wallColour, 0, walls.get());
                if (cell->wallDown) addRect(cx, cy - kCell / 2, len, kWall, wallColour, 0, walls.get());
                if (cell->wallLeft) addRect(cx - kCell / 2, cy, kWall, len, wallColour, 0, walls.get());
                // The finish cell is closed on the right even when its own wall flag is off.
                if (cell->wallRight || cell->isFinish)
                    addRect(cx + kCell / 2, cy, kWall, len, wallColour, 0, walls.get());
            }
        addChild(walls.get(), 1);

        MazePoint finish = maze_.findFinish();
        goal_ = Sprite::create(pictures_.gate);
        goal_->setPosition(cellCentre(int(finish.column), int(finish.row)));
        addChild(goal_.get(), 1);

        marker_ = Sprite::create(pictures_.marker);
        marker_->setPosition(route_.empty() ? Vec2(240, 200) : cellCentre(route_[0].column, route_[0].row));
        addChild(marker_.get(), 3);
        streak_ = MotionStreak::create(0.6f, 2, 10, Color3B(255, 200, 60), pictures_.white);
        streak_->setPosition(marker_->getPosition());
        addChild(streak_.get(), 2);

        // Darkness over the panel, with holes.
        dark_ = RenderTexture::create(int(kPanel.size.width), int(kPanel.size.height));
        dark_->getSprite()->setBlendFunc({BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
        dark_->setPosition(kPanel.getMidX(), kPanel.getMidY());
        addChild(dark_.get(), 4);
        // Lights of 80, 30 and 60 points' radius, whatever the size of the mask picture.
        for (float radius : {80.0f, 30.0f, 60.0f}) {
            RefPtr<Sprite> m = Sprite::create(pictures_.mask);
            // Multiplies what is already in the texture by 1 minus the mask's alpha, so an opaque
            // middle clears the darkness and a transparent rim leaves it.
            m->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
            // A light of radius 80 with a 64-pixel mask is scaled by 160 / 64 = 2.5. The lower
            // bound of 1 prevents a division by zero width.
            m->setScale(2 * radius / std::max(1.0f, m->getContentSize().width));
            // The masks are not added to the layer; this list keeps them alive and drawDarkness()
            // draws them by hand.
            masks_.push_back(m);
        }
        torch_ = Vec2(330, 150);
        addLabel("batch + streak + darkness (touch to move the torch)", 14, 240, 10, Color3B(200, 200, 210));
        // Scheduled last, when the nodes that update() uses have been set.
        scheduleUpdate();
    }

    // Centre of a cell in layer points, rows counting upwards: (0, 0) gives (114, 50) and (1, 0)
    // gives (142, 50). It must agree with the wall positions in buildMaze().
    static Vec2 cellCentre(int c, int r) {
        return Vec2(float(kMazeX + c * kCell + kCell / 2), float(kMazeY + r * kCell + kCell / 2));
    }

    // Walks the route cell by cell, and back from the start once at the goal.
    void walkMarker(float dt) {
        if (route_.size() < 2) return;
        stepClock_ += dt;
        // A long frame may pass several cells: 0.4 s moves two on and leaves 0.04 s for the next.
        // Afterwards stepClock_ is below kStepTime, so t stays below 1.
        while (stepClock_ >= kStepTime) {
            stepClock_ -= kStepTime;
            if (++routeIndex_ >= route_.size()) {
                routeIndex_ = 0;
                // Without this the trail would be drawn straight across the maze, from the goal
                // back to the start.
                streak_->reset();
            }
        }
        const MazeCell& a = route_[routeIndex_];
        // On the last cell a and b are the same and t is 0, so the marker rests at the goal for
        // one step before it starts over.
        const MazeCell& b = route_[std::min(routeIndex_ + 1, route_.size() - 1)];
        float t = routeIndex_ + 1 < route_.size() ? stepClock_ / kStepTime : 0;
        Vec2 pa = cellCentre(a.column, a.row), pb = cellCentre(b.column, b.row);
        marker_->setPosition(pa + (pb - pa) * t);
    }

    // Follows the first touch only. A point outside the panel leaves the torch where it was.
    void placeTorch(const std::vector<Touch*>& touches) {
        if (touches.empty()) return;
        Vec2 p = touches.front()->getLocation();
        if (kPanel.containsPoint(p)) torch_ = p;
    }

    // Rebuilt each frame because the lights move: the texture is filled with black at the current
    // alpha, then each mask cuts its hole. Where lights overlap their effects multiply, so two
    // masks at 0.5 leave a quarter of the darkness.
    void drawDarkness() {
        // Darkness breathes between 0.85 and 0.95.
        const float alpha = 0.9f + 0.05f * std::sin(elapsed_ * 1.5f);
        const Vec2 origin = kPanel.origin;
        const Vec2 spots[3] = {marker_->getPosition(), goal_->getPosition(), torch_};
        dark_->beginWithClear(0, 0, 0, alpha);
        for (size_t i = 0; i < masks_.size(); ++i) {
            // From layer to texture coordinates: the torch at (330, 150) lands on (310, 130).
            masks_[i]->setPosition(spots[i] - origin);
            // Only alpha is written, so the colour stays black however the masks are blended.
            dark_->visitNode(masks_[i].get(), ColorMask::alphaOnly());
        }
        dark_->end();
    }

    Pictures pictures_;
    MazeModel maze_;
    std::vector<MazeCell> route_;
    // The cell the marker is leaving; stepClock_ is the time since it left, from 0 up to
    // kStepTime.
    size_t routeIndex_ = 0;
    float stepClock_ = 0;
    float elapsed_ = 0;
    RefPtr<ProgressTimer> bar_;
    // Borrowed: the label belongs to the layer as its child.
    Label* percentLabel_ = nullptr;
    RefPtr<Sprite> marker_, goal_;
    RefPtr<MotionStreak> streak_;
    RefPtr<RenderTexture> dark_;
    std::vector<RefPtr<Sprite>> masks_;
    Vec2 torch_;
};

}  // namespace

RefPtr<Scene> createShowcaseScene() {
    RefPtr<Scene> scene = Scene::create();
    // The RefPtr from create() ends with this statement; from then on the scene keeps the layer
    // alive.
    scene->addChild(ShowcaseLayer::create().get());
    return scene;
}

}  // namespace desktop
